// The ZIP reader under damage: every archive of the corpus (tests/zip/corpus) mutated many ways,
// with a fixed seed, read from memory and extracted. It must never crash or hang, never write
// outside the folder it was given, and leave either the whole extraction or nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/zip/ZipArchive.h"
#include "tests/support/TempFolder.h"
#include "tests/zip/ZipMaker.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
};

std::vector<std::byte> mutate(std::vector<std::byte> b, Rng& rng) {
    switch (rng.below(4)) {
    case 0:  // a few bytes changed
        for (size_t i = 0, n = 1 + rng.below(4); i < n && !b.empty(); ++i)
            b[rng.below(b.size())] = std::byte(rng.next());
        break;
    case 1:  // cut short
        b.resize(rng.below(b.size() + 1));
        break;
    case 2: {  // a stretch repeated
        if (b.empty()) break;
        const size_t from = rng.below(b.size()), len = 1 + rng.below(64);
        const size_t to = std::min(b.size(), from + len);
        std::vector<std::byte> piece(b.begin() + long(from), b.begin() + long(to));
        b.insert(b.begin() + long(rng.below(b.size())), piece.begin(), piece.end());
        break;
    }
    default:  // a size or offset field made huge or zero
        if (b.size() >= 4) {
            const size_t at = rng.below(b.size() - 3);
            const std::byte v = rng.below(2) ? std::byte{0xff} : std::byte{0};
            for (size_t i = 0; i < 4; ++i) b[at + i] = v;
        }
    }
    return b;
}

TEST(ZipFuzz, MutatedArchivesNeverEscapeAndNeverLeaveHalfAnExtraction) {
    std::vector<std::vector<std::byte>> seeds;
    for (const auto& entry :
         fs::directory_iterator(fs::path(SAMERTI_SOURCE_DIR) / "tests/zip/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto* p = reinterpret_cast<const std::byte*>(s.data());
        seeds.emplace_back(p, p + s.size());
    }
    ASSERT_GE(seeds.size(), 1u);
    Rng rng{0x5eed5eedULL};
    const TempFolder dir;
    int extracted = 0;
    for (const auto& seed : seeds) {
        for (int round = 0; round < 150; ++round) {
            auto bytes = mutate(seed, rng);
            if (rng.below(3) == 0) bytes = mutate(std::move(bytes), rng);
            const fs::path into = dir / "data";
            fs::remove_all(into);
            dir.write("data/settings.json", "{}");
            auto opened = ZipArchive::openBytes(bytes, "fuzz.zip");
            bool ok = false;
            if (opened) ok = bool((*opened)->extractAll(into));
            extracted += ok;
            // Nothing beside the destination; and on failure nothing in it but what was there.
            const auto tree = listTree(dir.root());
            for (const std::string& name : tree)
                ASSERT_EQ(name.rfind("data", 0), 0u) << "written outside: " << name;
            if (!ok) {
                ASSERT_EQ(listTree(into), std::vector<std::string>{"settings.json"});
            }
            for (const std::string& name : listTree(into))
                ASSERT_NE(name.find(".part"), 0u) << "work folder left behind: " << name;
        }
    }
    // The mutations are gentle enough that some archives still extract.
    EXPECT_GT(extracted, 0);
}

}  // namespace
}  // namespace samerti::test
