/*
 * Exercises a store of ints, floats and strings that is kept in a JSON file and written at each
 * change. Most checks write through one Settings object and read through a second one built on the
 * same file, which shows what reached the disk and not just what is in memory. Loading, with its
 * error reports, happens in the constructor, so a LogCapture has to exist before the Settings it
 * watches. The later tests make the file damaged, unreadable or impossible to write and check that
 * the store stays usable, reports the fault and loses no existing data.
 */
#include "engine/app/Settings.h"

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace samerti {
namespace {

using nlohmann::json;
using test::readFile;
using test::TempFolder;

class SettingsTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from folder, so it must be declared after it: members are initialised in order of
    // declaration. The file itself does not exist yet.
    std::filesystem::path file = folder / "settings.json";
};

TEST_F(SettingsTest, EveryKindSurvivesAReloadWithItsKind) {
    const std::pair<const char*, int> ints[] = {{"zero", 0},
                                                {"HasSaveGame", 0},
                                                {"LoadGame", 1},
                                                {"min", std::numeric_limits<int>::min()},
                                                {"max", std::numeric_limits<int>::max()}};
    // Holds the ends of the float range, and values that a careless text form would alter:
    // negative zero, the smallest denormal, and 1/3, which has no exact decimal form.
    const std::pair<const char*, float> floats[] = {
        {"Volume", 0.1f},
        {"Sensitivity", 2.75f},
        {"tutorial", 1.0f},
        {"negativeZero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"odd", 16777215.0f},
        {"third", 1.0f / 3.0f}};
    // The length 3 is needed for "a\0b", as building the string from the literal alone would stop
    // at the NUL. The empty string is also a valid key.
    const std::pair<const char*, std::string> strings[] = {{"room", "hutan"},
                                                           {"empty", ""},
                                                           {"quotes", "say \"ucapkan\"\\ \n\t"},
                                                           {"arabic", "بِسْمِ اللَّهِ"},
                                                           {"nul", std::string("a\0b", 3)},
                                                           {"", "empty key"}};
    {
        // The inner scope ends this store before the second one reads the file.
        Settings settings(file);
        for (auto [key, value] : ints) settings.setInt(key, value);
        for (auto [key, value] : floats) settings.setFloat(key, value);
        for (const auto& [key, value] : strings) settings.setString(key, value);
    }

    LogCapture log;
    Settings reloaded(file);
    EXPECT_TRUE(log.lines().empty());
    // The fallbacks 7, 7.0f and "?" occur in none of the tables, so a lost entry cannot pass for a
    // stored one.
    for (auto [key, value] : ints) EXPECT_EQ(reloaded.getInt(key, 7), value) << key;
    for (auto [key, value] : floats) {
        float read = reloaded.getFloat(key, 7.0f);
        EXPECT_EQ(read, value) << key;
        // -0.0f compares equal to 0.0f, so the sign has to be checked on its own.
        EXPECT_EQ(std::signbit(read), std::signbit(value)) << key;
    }
    for (const auto& [key, value] : strings) EXPECT_EQ(reloaded.getString(key, "?"), value) << key;

    json document = json::parse(readFile(file));
    EXPECT_EQ(document["LoadGame"], json({{"kind", "int"}, {"value", 1}}));
    // nlohmann treats 1 and 1.0 as equal, so the comparison above would accept a float here.
    EXPECT_TRUE(document["LoadGame"]["value"].is_number_integer());
    // 1.0 is a whole number, and the stored kind is what keeps it a float on reload.
    EXPECT_EQ(document["tutorial"]["kind"], "float");
    EXPECT_EQ(document["room"], json({{"kind", "string"}, {"value", "hutan"}}));
    // The shortest form, not the widened double's seventeen digits.
    EXPECT_NE(readFile(file).find("\"value\": 0.1\n"), std::string::npos);
}

// Values are not converted between kinds. The int 1 read as a float gives the fallback 0.5, and
// the string "1" read as an int gives -3. Setting replaces both value and kind under the one key.
TEST_F(SettingsTest, ReadingAnotherKindGivesTheFallbackAndSettingAnotherKindReplaces) {
    Settings settings(file);
    settings.setInt("rumah", 1);
    EXPECT_TRUE(settings.has("rumah"));
    EXPECT_EQ(settings.getFloat("rumah", 0.5f), 0.5f);
    EXPECT_EQ(settings.getString("rumah", "none"), "none");
    EXPECT_EQ(settings.getString("rumah"), "");

    settings.setString("rumah", "1");
    EXPECT_EQ(settings.getInt("rumah", -3), -3);
    EXPECT_EQ(Settings(file).getString("rumah"), "1");

    EXPECT_FALSE(settings.has("sudahrating"));
    EXPECT_EQ(settings.getInt("sudahrating"), 0);
    EXPECT_EQ(settings.getFloat("sudahrating"), 0.0f);
    EXPECT_EQ(settings.getInt("sudahrating", 12), 12);
}

TEST_F(SettingsTest, RemoveAndClearArePersisted) {
    Settings settings(file);
    settings.remove("missing");  // on a fresh store: no entry, so no write
    EXPECT_FALSE(std::filesystem::exists(file));

    settings.setString("tamat", "1");
    settings.setString("sudahrating", "1");
    settings.setFloat("animasihutan", 0.0f);
    settings.remove("tamat");
    EXPECT_FALSE(settings.has("tamat"));
    // Keys come back in alphabetical order, not in the order they were set.
    EXPECT_EQ(Settings(file).keys(), (std::vector<std::string>{"animasihutan", "sudahrating"}));

    settings.clear();
    EXPECT_TRUE(settings.keys().empty());
    EXPECT_TRUE(Settings(file).keys().empty());
}

// The child makes two changes and dies, and the parent reads the file. This holds only if each set
// call has handed its data to the system before it returns.
TEST_F(SettingsTest, AChangeSurvivesTheProcessBeingKilledRightAfterIt) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Settings settings(file);
        settings.setString("room", "rumah");
        settings.setInt("LoadGame", 1);
        // SIGKILL cannot be caught, so no destructor or exit handler gets to save anything, and
        // the child never runs on into the test framework.
        std::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the child was killed and did not exit normally, which could have given it a
    // chance to save.
    ASSERT_TRUE(WIFSIGNALED(status));

    Settings settings(file);
    EXPECT_EQ(settings.getString("room"), "rumah");
    EXPECT_EQ(settings.getInt("LoadGame"), 1);
}

TEST_F(SettingsTest, WritesLeaveOnlyTheFileAndIgnoreAStaleTemporary) {
    folder.write("settings.json.tmp", "half a write from a run that was killed");
    Settings settings(file);
    EXPECT_FALSE(settings.has("half"));
    for (int i = 0; i < 5; ++i) settings.setInt("count", i);
    settings.setFloat("Volume", 0.25f);
    // The stale temporary is gone too: it is neither read as settings nor left behind once the
    // store has written.
    EXPECT_EQ(folder.names(), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsTest, SettingTheHeldValueAgainWritesNothing) {
    Settings settings(file);
    settings.setFloat("Volume", 0.5f);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    settings.setFloat("Volume", 0.5f);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // every write renames a new file into place

    settings.setFloat("Volume", 0.75f);
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // The new file exists beside the old one until the rename, so the two cannot share an inode
    // number and a changed number proves a write.
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(SettingsTest, CreatesTheFolderAtTheFirstWrite) {
    std::filesystem::path nested = folder / "data/samerti/settings.json";
    Settings settings(nested);
    // Neither data nor samerti exists yet, so this call has to create both. The value 0 equals
    // getInt's default, hence the check with has().
    settings.setInt("permainan", 0);
    EXPECT_TRUE(Settings(nested).has("permainan"));
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    const char* fault;  // part of the reported line
};

// SettingsTest already supplies the ::testing::Test base, so only the parameter interface is
// added.
class DamagedSettingsTest : public SettingsTest,
                            public ::testing::WithParamInterface<DamagedCase> {};

// Follows a damaged file all the way: one error line naming the file, the fault and the kept copy,
// then a copy with the same bytes, then an empty store that can save again.
TEST_P(DamagedSettingsTest, IsReportedKeptAsideAndReplacedByAFreshStore) {
    const DamagedCase& c = GetParam();
    folder.write("settings.json", c.bytes);

    LogCapture log;
    Settings settings(file);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto& line = lines[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(c.fault), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("settings.json.damaged"), std::string::npos) << line.text;

    EXPECT_EQ(readFile(folder / "settings.json.damaged"), c.bytes);
    EXPECT_TRUE(settings.persistent());
    EXPECT_TRUE(settings.keys().empty());

    settings.setString("room", "hutan");
    // Drops the expected error, so that the next check sees lines from the reload alone.
    log.clear();
    Settings reloaded(file);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(reloaded.getString("room"), "hutan");
    // Just the new entry: nothing from the damaged file is carried over.
    EXPECT_EQ(reloaded.keys().size(), 1u);
}

// The numeric cases fail at different stages. 4294967296 is 2^32, valid JSON but too large for a
// 32-bit int; 1e39 fits a double but exceeds the largest float, about 3.4e38; 1e999 exceeds even a
// double, so the parser itself rejects it. In the last case entry "a" is sound, yet one bad entry
// condemns the whole file and the store starts empty.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedSettingsTest,
    ::testing::Values(
        DamagedCase{"NotJson", "room=hutan\n", "not JSON"},
        DamagedCase{"Truncated", R"({"room": {"kind": "string", "val)", "not JSON"},
        DamagedCase{"Empty", "", "empty"},
        DamagedCase{"TopLevelArray", R"([{"kind": "int", "value": 1}])", "top level"},
        DamagedCase{"BareValue", R"({"LoadGame": 1})", "entry \"LoadGame\""},
        DamagedCase{"NoKind", R"({"LoadGame": {"value": 1}})", "no \"kind\""},
        DamagedCase{"NoValue", R"({"LoadGame": {"kind": "int"}})", "no \"value\""},
        DamagedCase{"UnknownKind", R"({"LoadGame": {"kind": "bool", "value": true}})",
                    "unknown kind \"bool\""},
        DamagedCase{"StringForInt", R"({"LoadGame": {"kind": "int", "value": "1"}})", "kind int"},
        DamagedCase{"FractionForInt", R"({"LoadGame": {"kind": "int", "value": 1.5}})", "kind int"},
        DamagedCase{"IntOutOfRange", R"({"LoadGame": {"kind": "int", "value": 4294967296}})",
                    "out of range"},
        DamagedCase{"FloatOutOfRange", R"({"Volume": {"kind": "float", "value": 1e39}})",
                    "out of range"},
        DamagedCase{"NumberBeyondADouble", R"({"x": {"kind": "float", "value": 1e999}})",
                    "not JSON: number overflow parsing '1e999'"},
        DamagedCase{"NumberForString", R"({"room": {"kind": "string", "value": 5}})",
                    "kind string"},
        DamagedCase{"OneBadAmongGood",
                    R"({"a": {"kind": "int", "value": 1}, "b": {"kind": "float", "value": "x"}})",
                    "entry \"b\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept copies are numbered from 2 after the plain name, so with .damaged and .damaged.2 taken the
// next is .damaged.3.
TEST_F(SettingsTest, AnEarlierKeptCopyIsNeverOverwritten) {
    folder.write("settings.json.damaged", "first");
    folder.write("settings.json.damaged.2", "second");
    folder.write("settings.json", "third");

    LogCapture log;
    Settings settings(file);
    EXPECT_TRUE(log.contains("settings.json.damaged.3", LogLevel::Error));
    EXPECT_EQ(readFile(folder / "settings.json.damaged"), "first");
    EXPECT_EQ(readFile(folder / "settings.json.damaged.2"), "second");
    EXPECT_EQ(readFile(folder / "settings.json.damaged.3"), "third");
    // The damaged file was moved, not copied, and a new one appears only at the next change.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Failing to read is treated differently from reading damaged content: the data may still be good,
// so nothing is renamed or replaced and the store stops saving.
TEST_F(SettingsTest, AnUnreadableFileIsLeftAloneAndTheStoreWorksInMemory) {
    std::filesystem::create_directory(file);  // reading a folder fails as a damaged disk would
    folder.write("settings.json/inside", "kept");

    LogCapture log;
    Settings settings(file);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("cannot read " + file.string()), std::string::npos);
    EXPECT_FALSE(settings.persistent());

    settings.setInt("LoadGame", 1);
    settings.setString("room", "hutan");
    EXPECT_EQ(settings.getInt("LoadGame"), 1);
    EXPECT_EQ(settings.getString("room"), "hutan");
    // Still the one line from loading, so changes made in memory add no further reports.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(readFile(file / "inside"), "kept");
    // No temporary file and no .damaged copy has appeared beside it.
    EXPECT_EQ(folder.names(), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsTest, AnUnwritableFolderIsReportedOnceAndTheStoreWorksInMemory) {
    folder.write("blocker", "a file where the data folder should be");
    std::filesystem::path inside = folder / "blocker/settings.json";

    LogCapture log;
    Settings settings(inside);
    EXPECT_TRUE(log.lines().empty());  // a missing file under it is just a fresh store
    settings.setInt("LoadGame", 1);
    settings.setFloat("Volume", 0.5f);
    settings.remove("LoadGame");
    // Three changes failed to reach the disk, but a single line is logged, so a full session
    // without a data folder does not flood the log.
    EXPECT_EQ(log.count("cannot write " + inside.string()), 1);
    EXPECT_EQ(settings.getFloat("Volume"), 0.5f);
    EXPECT_FALSE(settings.has("LoadGame"));
    EXPECT_EQ(readFile(folder / "blocker"), "a file where the data folder should be");

    // Once the folder can be made, the next change writes the whole store.
    std::filesystem::remove(folder / "blocker");
    // Volume was set while writing was impossible and reaches the file with this change, because a
    // write saves the whole store and not just the entry that changed.
    settings.setString("room", "rumah");
    EXPECT_TRUE(log.contains("written again", LogLevel::Info));
    Settings reloaded(inside);
    EXPECT_EQ(reloaded.getFloat("Volume"), 0.5f);
    EXPECT_EQ(reloaded.getString("room"), "rumah");
}

TEST_F(SettingsTest, ValuesJsonCannotHoldAreRefusedAndTheEntryKeepsItsValue) {
    Settings settings(file);
    settings.setFloat("Volume", 0.5f);
    settings.setString("room", "hutan");

    LogCapture log;
    // JSON has no number for NaN or infinity, and the bytes ff fe below are not valid UTF-8, which
    // JSON text must be.
    settings.setFloat("Volume", std::numeric_limits<float>::quiet_NaN());
    settings.setFloat("Volume", std::numeric_limits<float>::infinity());
    settings.setString("room", "\xff\xfe");
    EXPECT_EQ(log.count("\"Volume\" not stored"), 2);
    EXPECT_TRUE(log.contains("\"room\" not stored", LogLevel::Warning));

    log.clear();
    Settings reloaded(file);
    EXPECT_TRUE(log.lines().empty());
    // The refused calls changed nothing on disk: 0.5 and "hutan" are still there, and the file
    // loads without a report.
    EXPECT_EQ(reloaded.getFloat("Volume"), 0.5f);
    EXPECT_EQ(reloaded.getString("room"), "hutan");
}

}  // namespace
}  // namespace samerti
