// The model folder's manifest: hashing, and the lines it accepts.

#include <string>

#include <gtest/gtest.h>

#include "speech-backend/src/Manifest.h"
#include "speech-backend/src/Sha256.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// Hashes the text in pieces of the given size, the last one shorter if need be. Empty text never
// reaches update, so its digest comes from hex() alone.
std::string sha256(const std::string& text, std::size_t piece) {
    asr::Sha256 hash;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        // A named copy, because update is given a pointer into it that must stay valid during the
        // call.
        const std::string part = text.substr(at, piece);
        hash.update({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
    }
    return hash.hex();
}

TEST(Sha256, MatchesKnownDigestsFedInAnyPieces) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // The third text has 56 bytes: with one padding byte and the 8-byte length that makes 65, one
    // more than a block of 64 can take.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // padding spills a block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Pieces of 1 and 7 bytes leave blocks partly filled between calls, 64 fills one exactly,
        // and 1000 brings 15 whole blocks and 40 bytes at once.
        for (const std::size_t piece : {1ul, 7ul, 64ul, 1000ul}) {
            // Skips only the long text byte by byte, which would take a million calls.
            if (piece == 1 && c.text.size() > 1000) {
                continue;
            }
            EXPECT_EQ(sha256(c.text, piece), c.digest) << c.text.size() << " bytes by " << piece;
        }
    }
}

TEST(Manifest, RefusesLinesThatNameNoFileInsideTheFolder) {
    // A well-formed hash, so that each line below is wrong in just one respect.
    const std::string hash(64, 'a');
    const std::string cases[] = {
        "",                                    // lists nothing
        "12\t" + hash + "\n",                  // no path
        "x\t" + hash + "\tmdef\n",             // size not a number
        "12\t" + hash.substr(1) + "\tmdef\n",  // short hash
        "12\t" + std::string(64, 'G') + "\tmdef\n",
        "12\t" + hash + "\t../outside\n",
        "12\t" + hash + "\t/etc/passwd\n",
        "12 " + hash + " mdef\n",  // spaces, not tabs
    };
    for (const auto& text : cases) {
        const TempFolder dir;
        dir.write("manifest.tsv", text);
        const auto manifest = asr::Manifest::read(dir.root());
        ASSERT_FALSE(manifest) << text;
        EXPECT_NE(manifest.error().find("manifest.tsv"), std::string::npos) << manifest.error();
    }
}

TEST(Manifest, NamesTheFileThatDiffers) {
    const TempFolder dir;
    dir.write("en-us/means", "0123456789");
    dir.write("ayat.dict", "qul K UH L\n");
    // The sizes are those of the texts above, 10 and 11 bytes. The comment line and the "\r\n" at
    // the end also have to be accepted.
    dir.write("manifest.tsv", "# comment\n10\t" + *asr::fileSha256(dir / "en-us/means") +
                                  "\ten-us/means\n11\t" + *asr::fileSha256(dir / "ayat.dict") +
                                  "\tayat.dict\r\n");
    const auto manifest = asr::Manifest::read(dir.root());
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_TRUE(manifest->lists(dir / "en-us" / "means"));
    // The path is compared in its resolved form, so a detour through another folder still finds
    // the entry. A folder itself, as in the next line, is not an entry.
    EXPECT_TRUE(manifest->lists(dir / "en-us/../ayat.dict"));
    EXPECT_FALSE(manifest->lists(dir / "en-us"));
    EXPECT_TRUE(manifest->verifyAll());

    dir.write("en-us/means", "0123456780");  // one byte changed, same size
    // With true, a change that keeps the size passes; verifyAll below reads the contents and finds
    // it.
    EXPECT_TRUE(manifest->verify(dir.root(), true));
    EXPECT_TRUE(manifest->verify(dir / "ayat.dict", false)) << "checks only what is asked";
    const auto damaged = manifest->verifyAll();
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().find("means is damaged"), std::string::npos) << damaged.error();
    // The added line has 14 bytes, which makes 25 with the first 11. The means file is still
    // damaged and listed first, yet the wrong size of ayat.dict must be reported before it.
    dir.write("ayat.dict", "qul K UH L\nqul(2) K AH L\n");
    const auto longer = manifest->verifyAll();
    ASSERT_FALSE(longer);
    EXPECT_NE(longer.error().find("ayat.dict is damaged: 25 bytes"), std::string::npos)
        << "sizes are checked before any hash: " << longer.error();
}

}  // namespace
}  // namespace samerti::test
