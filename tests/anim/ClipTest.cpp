// Clip files: sampling between keys, and every kind of bad file turned away with its name.

#include <ostream>

#include <nlohmann/json.hpp>

#include "AnimFixture.h"

namespace samerti::test {
namespace {

// Takes text that is already well-formed JSON, since nlohmann::json::parse throws on a syntax
// error before Clip::fromJson sees anything. A clip that fromJson turns away is recorded as a
// failure together with its error and comes back as null, because EXPECT_TRUE lets the test run
// on.
std::shared_ptr<const Clip> parse(const std::string& text) {
    Result<std::shared_ptr<const Clip>> clip = Clip::fromJson(nlohmann::json::parse(text), "test");
    EXPECT_TRUE(clip) << clip.error();
    return clip ? *clip : nullptr;
}

struct SampleCase {
    const char* what;
    size_t track;  // 0: linear position, 1: step
    float time;
    // Each sample is a Vec4, whatever the property: a position leaves w at 0, and the step track
    // gives its bool as 1 or 0 in x.
    Vec4 expected;
};
// Names the case in failure messages.
void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.what; }

class TrackSampling : public ::testing::TestWithParam<SampleCase> {};

// Three position keys with a held value either side, and a step track with two keys at one time.
const char* kTracks = R"({
  "length": 2,
  "tracks": [
    {"path": "", "property": "localPosition",
     "keys": [[0.5, [0, 0, 0]], [1, [2, 4, 0]], [2, [2, 4, 8]]]},
    {"path": "Glow", "property": "active", "keys": [[0, false], [1, true], [1, false], [1.5, true]]}
  ]
})";

TEST_P(TrackSampling, InterpolatesBetweenKeysAndHoldsOutside) {
    const auto clip = parse(kTracks);
    const SampleCase& c = GetParam();
    // The track index follows the order of the tracks in kTracks, so reordering that text means
    // changing the cases too.
    const Vec4 got = clip->tracks[c.track].sample(c.time);
    EXPECT_TRUE(approximatelyEqual(got, c.expected)) << c.what << ": " << got;
}

// The span cases work out by hand. Time 0.75 is halfway from 0.5 to 1, so [0, 0, 0] to [2, 4, 0]
// gives (1, 2, 0); time 1.5 is halfway from 1 to 2, so z is half of 8. On the step track both keys
// at time 1 apply and the one later in the file, false, stays in force, which is why 1.49 still
// gives 0 and 1.5 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Clip, TrackSampling,
    ::testing::Values(SampleCase{"before the first key", 0, 0, {0, 0, 0, 0}},
                      SampleCase{"first key", 0, 0.5f, {0, 0, 0, 0}},
                      SampleCase{"between keys", 0, 0.75f, {1, 2, 0, 0}},
                      SampleCase{"second span", 0, 1.5f, {2, 4, 4, 0}},
                      SampleCase{"past the end", 0, 9, {2, 4, 8, 0}},
                      SampleCase{"step just before its key", 1, 0.99f, {0, 0, 0, 0}},
                      SampleCase{"two keys at one time: the later wins", 1, 1, {0, 0, 0, 0}},
                      SampleCase{"step holds between keys", 1, 1.49f, {0, 0, 0, 0}},
                      SampleCase{"step at its key", 1, 1.5f, {1, 0, 0, 0}}));

// B and C share time 0.5 and stand in the file around A at 0.1. The result must be A, B, C, so a
// sort that may swap equal times would break this.
TEST(Clip, EventsAreSortedByTimeKeepingFileOrderForTies) {
    const auto clip = parse(R"({"length": 1, "events": [
        {"time": 0.5, "operation": "B"}, {"time": 0.1, "operation": "A", "argument": 3},
        {"time": 0.5, "operation": "C", "argument": "x"}]})");
    ASSERT_EQ(clip->events.size(), 3u);
    EXPECT_EQ(clip->events[0].operation, "A");
    // std::get throws if the number was kept as anything but an int, so this checks the kind as
    // well as the value.
    EXPECT_EQ(std::get<int>(clip->events[0].argument), 3);
    EXPECT_EQ(clip->events[1].operation, "B");
    // B has no argument in the file, which is kept as the kind None and is not an error.
    EXPECT_EQ(kindOf(clip->events[1].argument), ValueKind::None);
    EXPECT_EQ(clip->events[2].operation, "C");
}

TEST(Clip, ColourKeysTakeHexOrChannels) {
    const auto clip = parse(R"({"length": 1, "tracks": [
        {"property": "colour", "keys": [[0, "#FF000080"], [1, [0, 0, 1]]]}]})");
    // The last hex pair is alpha: 80 in hex is 128, so 128 / 255, about 0.502. The second key
    // gives three channels, and its alpha becomes 1.
    EXPECT_TRUE(approximatelyEqual(clip->tracks[0].keys[0].value, {1, 0, 0, 128 / 255.0f}));
    EXPECT_TRUE(approximatelyEqual(clip->tracks[0].keys[1].value, {0, 0, 1, 1}));
}

struct BadClip {
    const char* what;
    const char* text;
    // Part of the expected error text, matched as a substring, so wording around it may change
    // freely.
    const char* fault;
};
// Names the case in failure messages.
void PrintTo(const BadClip& c, std::ostream* out) { *out << c.what; }

// AnimWorld already brings the fixture base class, so the parameter comes through
// WithParamInterface. TestWithParam would add a second ::testing::Test base.
class BadClipFile : public AnimWorld, public ::testing::WithParamInterface<BadClip> {};

// Loads through the world's assets instead of parse(), so that text which is not JSON at all can
// be a case and the error carries the file's path.
TEST_P(BadClipFile, IsRejectedNamingTheFileAndTheFault) {
    assets.write("clips/rusak.json", GetParam().text);
    const Result<Asset<Clip>> loaded = world.assets().load<Clip>("clips/rusak.json");
    // The fatal form ends the test if the load succeeded, so error() is read from a failed result.
    ASSERT_FALSE(loaded);
    const std::string& error = loaded.error();
    EXPECT_NE(error.find("asset clips/rusak.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

// Positions in the messages count from 0, so tracks[0].keys[1] is the second key of the first
// track. Times are held against the clip's own length: a key at 2 or an event at 1.5 fails in a
// clip of length 1. A misspelt key is an error instead of being skipped, and two tracks clash when
// both path and property agree.
INSTANTIATE_TEST_SUITE_P(
    Clip, BadClipFile,
    ::testing::Values(
        BadClip{"broken JSON", R"({"length": )", "is not valid JSON"},
        BadClip{"not an object", "[1, 2]", "expected an object"},
        BadClip{"no length", R"({"loop": true})", "missing 'length'"},
        BadClip{"misspelt key", R"({"length": 1, "lop": true})", "unknown key 'lop'"},
        BadClip{"negative length", R"({"length": -1})", "length: expected seconds >= 0"},
        BadClip{"looping without length", R"({"length": 0, "loop": true})",
                "a looping clip needs a length above 0"},
        BadClip{"unknown property",
                R"({"length": 1, "tracks": [{"property": "positon", "keys": [[0, [0, 0, 0]]]}]})",
                "tracks[0].property: unknown property 'positon'"},
        BadClip{"key past the end",
                R"({"length": 1, "tracks": [{"property": "alpha", "keys": [[0, 0], [2, 1]]}]})",
                "tracks[0].keys[1]: time 2 lies beyond the clip's length 1"},
        BadClip{"keys out of order",
                R"({"length": 1, "tracks": [{"property": "alpha", "keys": [[0.5, 0], [0.2, 1]]}]})",
                "tracks[0].keys[1]: keys must be in ascending time"},
        BadClip{"no keys", R"({"length": 1, "tracks": [{"property": "alpha", "keys": []}]})",
                "a track needs at least one key"},
        BadClip{"wrong value shape",
                R"({"length": 1, "tracks": [{"property": "localScale", "keys": [[0, [1, 1]]]}]})",
                "tracks[0].keys[0]: expected [x, y, z]"},
        BadClip{"active that is not a bool",
                R"({"length": 1, "tracks": [{"property": "active", "keys": [[0, 1]]}]})",
                "expected true or false"},
        BadClip{"two tracks on one property",
                R"({"length": 1, "tracks": [
                      {"path": "A", "property": "alpha", "keys": [[0, 0]]},
                      {"path": "A", "property": "alpha", "keys": [[0, 1]]}]})",
                "tracks[1]: tracks[0] already animates alpha of 'A'"},
        BadClip{"event without operation", R"({"length": 1, "events": [{"time": 0.5}]})",
                "events[0]: missing 'operation'"},
        BadClip{"event past the end",
                R"({"length": 1, "events": [{"time": 1.5, "operation": "Footstep"}]})",
                "events[0]: time 1.5 lies beyond"},
        BadClip{"event with a list argument",
                R"({"length": 1, "events": [{"time": 0, "operation": "Note", "argument": [1]}]})",
                "events[0].argument: expected true, a number or a string"}));

// The JSON holds no name, so the expected one can come from the file name alone.
TEST_F(AnimWorld, ClipIsNamedAfterItsFile) {
    const Asset<Clip> c = clip("Door_OpenA", R"({"length": 0.75, "loop": false})");
    EXPECT_EQ(c->name, "Door_OpenA");
    EXPECT_FLOAT_EQ(c->length, 0.75f);
}

// A fault in a clip must travel up through the scene that lists it. The load returns false, the
// log names the clip file and not just the scene, and the object holding the player is not left
// behind in the world.
TEST_F(AnimWorld, SceneNamingABadClipFailsWithTheClipFile) {
    assets.write("clips/rusak.json", R"({"length": 1, "tracks": [{"property": "alpha"}]})");
    assets.write("scenes/layar.json", R"({"objects": [{"name": "Fade", "components": [
        {"type": "ClipPlayer", "clips": ["clips/rusak.json"]}]}]})");
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("layar"));
    EXPECT_TRUE(log.contains("asset clips/rusak.json: tracks[0]: missing 'keys'", LogLevel::Error));
    EXPECT_EQ(world.find("Fade"), nullptr);
}

}  // namespace
}  // namespace samerti::test
