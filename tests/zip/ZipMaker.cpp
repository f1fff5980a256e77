/*
 * Builds ZIP archives in memory with libzip for the tests and turns bytes and folders into values
 * that are easy to compare. The archive is written into a growing buffer source, which is read
 * back once the archive is closed.
 */
#include "tests/zip/ZipMaker.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace samerti::test {

std::vector<std::byte> makeZip(const std::vector<ZipItem>& items) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("cannot make an archive");
    // Closing the archive gives up its hold on the buffer; this second reference keeps the bytes
    // readable afterwards.
    zip_source_keep(buffer);
    for (const ZipItem& item : items) {
        if (!item.name.empty() && item.name.back() == '/' && !item.link) {
            zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip copies the bytes when it writes the archive, at zip_close: keep them till then.
        char* copy = static_cast<char*>(std::malloc(item.content.size() + 1));
        std::memcpy(copy, item.content.data(), item.content.size());
        zip_source_t* source = zip_source_buffer(zip, copy, item.content.size(), 1);
        const zip_int64_t index =
            zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive takes over the source only when adding succeeds.
            zip_source_free(source);
            throw std::runtime_error("cannot add " + item.name + ": " + zip_strerror(zip));
        }
        if (item.store) zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // The Unix mode sits in the upper 16 bits of the attributes; the item's content is the
        // link's target.
        if (item.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(zip) != 0) throw std::runtime_error("cannot write the archive");
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    // A failed tell gives -1, which becomes an empty result instead of a huge size.
    std::vector<std::byte> bytes(size_t(std::max<zip_int64_t>(size, 0)));
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

std::string bytesToString(const std::vector<std::byte>& bytes) {
    // The length is passed because archives contain zero bytes.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::string> listTree(const std::filesystem::path& root) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing root gives an empty list, not an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        names.push_back(std::filesystem::relative(it->path(), root).string());
    // Directory order is unspecified, so sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace samerti::test
