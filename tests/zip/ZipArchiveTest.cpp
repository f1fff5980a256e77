// The ZIP reader: a whole archive extracted with its progress, from a file and from memory, and
// the archives it must refuse without writing anything outside its folder or leaving half an
// extraction behind.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/zip/ZipArchive.h"
#include "tests/support/TempFolder.h"
#include "tests/zip/ZipMaker.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

// A name ending in a slash makes a folder entry. The en-us folder has no entry of its own, so
// extraction must create it for mdef.
const std::vector<ZipItem> kModel = {
    {"model-ayat/", ""},
    {"model-ayat/model.conf", "acoustic-model en-us\n"},
    {"model-ayat/en-us/mdef", std::string(5000, 'm')},
};

// A file that can't be opened reads as an empty string, so comparing with the expected content
// also catches a missing file.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ZipArchive, ExtractsEveryEntryFromAFileOrFromMemoryReportingEachStepThenTheWhole) {
    const TempFolder dir;
    const auto bytes = makeZip(kModel);
    const fs::path file = dir.write("model-ayat.zip", bytesToString(bytes));
    for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "file");
        // Each pass has its own destination, since the model folder left by the first would make
        // the second fail.
        const fs::path into = dir / (fromMemory ? "memory" : "file");
        auto opened = fromMemory ? ZipArchive::openBytes(bytes, "model-ayat.zip")
                                 : ZipArchive::openFile(file);
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ((*opened)->entryNames().size(), 3u);
        std::vector<ZipProgress> steps;
        const Result<void> done =
            (*opened)->extractAll(into, [&](const ZipProgress& p) { steps.push_back(p); });
        ASSERT_TRUE(done) << done.error();
        EXPECT_EQ(readFile(into / "model-ayat/model.conf"), "acoustic-model en-us\n");
        EXPECT_EQ(readFile(into / "model-ayat/en-us/mdef"), std::string(5000, 'm'));
        // Only the archive's own top-level folder is there: the hidden work folder is gone.
        EXPECT_EQ(listTree(into),
                  (std::vector<std::string>{"model-ayat", "model-ayat/en-us",
                                            "model-ayat/en-us/mdef", "model-ayat/model.conf"}));
        // One step for each of the three entries and a last one for the whole extraction, which
        // names the destination folder.
        ASSERT_EQ(steps.size(), 4u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(steps[i].allExtracted);
            EXPECT_EQ(steps[i].entriesDone, i + 1);
            EXPECT_EQ(steps[i].entryCount, 3u);
        }
        EXPECT_EQ(steps[1].entry, "model-ayat/model.conf");
        EXPECT_TRUE(steps[3].allExtracted);
        EXPECT_EQ(steps[3].folder, into);
    }
}

// One archive that must be refused. It is kept as a function, so it is built when its case runs
// and not while the program starts.
struct Hostile {
    const char* name;
    std::function<std::vector<std::byte>()> archive;
    const char* error;  // part of the message (of opening or of extracting)
};

std::vector<std::byte> damaged() {
    // Both files are stored without compression, so their content stands in the archive byte for
    // byte and can be searched for.
    auto bytes = makeZip({{"model/", ""},
                          {"model/a.txt", std::string(2000, 'a'), false, true},
                          {"model/b.txt", std::string(2000, 'b'), false, true}});
    // The second file's stored bytes: flipping one breaks its checksum after the first is out.
    const std::string s = bytesToString(bytes);
    // A run of 100 can't match the "b" in the file's name, only its content.
    const size_t at = s.find(std::string(100, 'b'));
    // The size stays right, so the checksum is what gives the damage away. By then a.txt has been
    // extracted, and the clean-up has something to remove.
    bytes[at + 50] = std::byte{'x'};
    return bytes;
}

const Hostile kHostile[] = {
    {"absolute",
     [] {
         return makeZip({{"/tmp/samerti-escape.txt", "x"}});
     },
     "entry /tmp/samerti-escape.txt: is an absolute path"},
    {"dotdot",
     [] {
         return makeZip({{"model/", ""}, {"../escape.txt", "x"}});
     },
     "entry ../escape.txt: leaves the folder"},
    {"deep dotdot",
     [] {
         return makeZip({{"model/../../escape.txt", "x"}});
     },
     "leaves the folder"},
    {"backslashes",
     [] {
         return makeZip({{"model\\..\\..\\escape.txt", "x"}});
     },
     "leaves the folder"},
    {"drive letter",
     [] {
         return makeZip({{"C:/escape.txt", "x"}});
     },
     "drive letter"},
    {"link",
     [] {
         // If the link were made, the entry after it would be written through it into /etc. The
         // error must therefore name the link itself.
         return makeZip({{"model/", ""}, {"model/evil", "/etc", true}, {"model/evil/passwd", "x"}});
     },
     "entry model/evil: is a link"},
    {"damaged", damaged, "entry model/b.txt"},
    {"truncated",
     [] {
         auto b = makeZip(kModel);
         // A ZIP keeps its directory of entries at the end, so the first half has lost it.
         b.resize(b.size() / 2);
         return b;
     },
     "model.zip"},
    {"not a zip",
     [] {
         std::vector<std::byte> b(300, std::byte{'z'});
         return b;
     },
     "model.zip: Not a zip archive"},
    {"empty", [] { return std::vector<std::byte>{}; }, "model.zip: is empty"},
};

TEST(ZipArchive, RefusesHostileArchivesWritingNothingOutsideAndLeavingNoHalfFolder) {
    for (const Hostile& c : kHostile) {
        SCOPED_TRACE(c.name);
        const TempFolder dir;
        const fs::path into = dir / "data";
        // A file that was there before: cleaning up after a failure must not take the destination
        // folder with it.
        dir.write("data/settings.json", "{}");
        auto opened = ZipArchive::openBytes(c.archive(), "model.zip");
        // Some archives are refused on opening and others only during extraction; the message is
        // taken from whichever stage failed.
        std::string error;
        if (opened) {
            const Result<void> done = (*opened)->extractAll(into);
            EXPECT_FALSE(done);
            // The check above lets the test go on, so the error is read only if there is one.
            if (!done) error = done.error();
        } else {
            error = opened.error();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(listTree(dir.root()), (std::vector<std::string>{"data", "data/settings.json"}));
        // The absolute path lies outside the temporary folder, where the listing above can't see
        // it.
        EXPECT_FALSE(fs::exists("/tmp/samerti-escape.txt"));
    }
}

TEST(ZipArchive, AFolderAlreadyThereIsLeftAloneAndTheExtractionFails) {
    const TempFolder dir;
    // The same top-level folder as the archive's, but with a file the archive doesn't have. The
    // listing at the end shows that nothing was merged in: mine.txt is there and model.conf is
    // not.
    dir.write("data/model-ayat/mine.txt", "keep");
    auto opened = ZipArchive::openBytes(makeZip(kModel), "model-ayat.zip");
    ASSERT_TRUE(opened);
    const Result<void> done = (*opened)->extractAll(dir / "data");
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().find("model-ayat already exists"), std::string::npos) << done.error();
    EXPECT_EQ(listTree(dir / "data"),
              (std::vector<std::string>{"model-ayat", "model-ayat/mine.txt"}));
}

TEST(ZipArchive, EntryPathRules) {
    struct Case {
        const char* name;
        bool allowed;
    };
    // The rule looks at whole path parts: "a..b" is an ordinary name, while a ".." part is refused
    // even where the path would stay inside, as in "a/../b". A leading "./" is fine, but "." alone
    // names nothing to extract. Backslashes count as separators, and "D:x" is refused without any
    // slash.
    const Case cases[] = {
        {"model/a.txt", true}, {"model/", true}, {"./model/a", true}, {"a..b/c", true},
        {"", false},           {"/a", false},    {"\\a", false},      {"..", false},
        {"a/../b", false},     {"a/..", false},  {"D:x", false},      {".", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zipEntryPathProblem(c.name).empty(), c.allowed)
            << c.name << ": " << zipEntryPathProblem(c.name);
}

}  // namespace
}  // namespace samerti::test
