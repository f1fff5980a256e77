/*
 * Reads image files into RGBA textures and writes textures out as PNG. In memory the bottom row
 * comes first while image files start at the top, so readImage and writePngInto each flip the
 * rows. Failures travel back as a Result with a reason; libpng's own errors arrive by longjmp and
 * are turned into a message first.
 */
#include "engine/render/Texture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <png.h>
#include <stb_image.h>

namespace samerti {
namespace {

// Owns a FILE* for the libpng calls.
struct File {
    // A failed open leaves `f` null, which callers must test before use.
    explicit File(const std::filesystem::path& path, const char* mode)
        : f(std::fopen(path.c_str(), mode)) {}
    ~File() {
        if (f) std::fclose(f);
    }
    // A copy would close the same FILE twice.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* f;
};

// libpng reports errors through a callback; keeping the message lets us name the reason.
void onPngError(png_structp png, png_const_charp message) {
    // The error pointer is the string given to png_create_write_struct.
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng does not allow an error handler to return; this jumps to the setjmp in writePngInto.
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing its warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

// x and y must lie inside the texture, with y in stored row order. At width 10, pixel (3, 2)
// starts at byte (2 * 10 + 3) * 4 = 92.
std::array<std::uint8_t, 4> Texture::pixel(int x, int y) const {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

Result<Texture> readImage(const std::filesystem::path& file) {
    File in(file, "rb");
    if (!in.f) return fail("cannot be opened");
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, so the sizes below can
    // count on 4 bytes per pixel.
    stbi_uc* data = stbi_load_from_file(in.f, &width, &height, &channels, 4);
    if (!data) return fail(std::string("cannot be decoded (") + stbi_failure_reason() + ")");
    Texture texture;
    texture.width = width;
    texture.height = height;
    texture.pixels.resize(size_t(width) * size_t(height) * 4);
    // Image files run top row first; textures bottom row first.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(texture.pixels.data() + size_t(height - 1 - y) * row, data + size_t(y) * row,
                    row);
    stbi_image_free(data);
    return texture;
}

Result<std::shared_ptr<const Texture>> loadTexture(const std::filesystem::path& file) {
    Result<Texture> texture = readImage(file);
    if (!texture) return texture.failure();
    return std::make_shared<const Texture>(std::move(*texture));
}

namespace {

// libpng leaves by longjmp, so the message is kept in a plain string it is handed by pointer.
bool writePngInto(const std::filesystem::path& file, const Texture& texture, std::string& error) {
    File out(file, "wb");
    if (!out.f) {
        error = std::string("cannot be created: ") + std::strerror(errno);
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // Constructed before setjmp, so a jump back finds it intact and its destructor runs on return.
    std::vector<png_bytep> rows(size_t(texture.height));
    // setjmp returns 0 at first and 1 after onPngError, which has already filled `error`.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.f);
    png_set_IHDR(png, info, png_uint_32(texture.width), png_uint_32(texture.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows point into the texture without copying; the cast is there because libpng's row type
    // is not const.
    for (int y = 0; y < texture.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(texture.pixels.data()) +
                          size_t(texture.height - 1 - y) * size_t(texture.width) * 4;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out write errors, such as a full disk, while they can still be
    // reported; the destructor ignores what fclose returns.
    if (std::fflush(out.f) != 0) {
        error = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

Result<void> writePng(const std::filesystem::path& file, const Texture& texture) {
    std::string error;
    if (!writePngInto(file, texture, error)) return fail(error);
    return ok();
}

}  // namespace samerti
