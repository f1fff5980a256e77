// The headless host: the same arguments give the same log, input scripts arrive on time.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/runtime/Host.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

using test::readFile;

// Logs a random roll now and then, and every press of "Jump".
class Roller : public Component {
public:
    // Frames between rolls, overwritten by the scene file's "every". It is used as a divisor, so
    // it must not be 0.
    int every = 10;
    void onFrame() override {
        const auto frame = world().time().frameCount();
        // Checked before the roll, so in a frame that has both, the jump line comes first.
        if (world().service<VirtualInput>().wentDown("Jump"))
            Log::info("jump at frame " + std::to_string(frame));
        if (frame % every == 0)
            Log::info("roll " + std::to_string(world().random().range(0, 1000)));
    }
    void Clicked() { Log::info("clicked at frame " + std::to_string(world().time().frameCount())); }
    // These names are what scene files use: "every" sets the field, and a button's onClick finds
    // "Clicked" by its text. Renaming one here breaks the JSON below.
    static void reflect(TypeBuilder<Roller>& t) {
        t.field("every", &Roller::every).method("Clicked", &Roller::Clicked);
    }
};

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        // With "every" at 7, a run of 90 frames rolls at frames 7, 14 and so on up to 84, enough
        // for two seeds to give different logs.
        dir.write("assets/scenes/dice.json", R"({"objects": [{"name": "Dice", "components": [
            {"type": "Roller", "every": 7}]}]})");
        dir.write("jump.txt", "# jump twice\n0.5 tap Jump\n1.0 tap Jump\n");
    }

    // Plays one complete headless run and returns its log. Each call needs its own logName for the
    // runs to be compared, while the data folder is shared by all runs of a test. The exit code is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string run(std::uint64_t seed, const std::string& logName) {
        HostOptions o;
        o.headless = true;
        o.scene = "dice";
        o.frames = 90;
        o.seed = seed;
        // A fixed step ties script times to frame numbers whatever the machine's speed: 0.5 s is
        // frame 30.
        o.frameDt = 1.0f / 60;
        o.inputScript = (dir / "jump.txt").string();
        o.dataDir = (dir / "data").string();
        o.assetDir = (dir / "assets").string();
        o.logFile = (dir / logName).string();
        EXPECT_EQ(runHost(
                      o, [] { Types::add<Roller>("Roller"); }, "dice"),
                  0);
        return readFile(dir / logName);
    }

    test::TempFolder dir;
};

TEST_F(Host, SameArgumentsGiveTheSameLog) {
    const std::string first = run(7, "a.log");
    const std::string second = run(7, "b.log");
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("roll "), std::string::npos);
    // Without this check a generator that ignored the seed would also pass the comparison above.
    EXPECT_NE(run(8, "c.log"), first);  // the seed reaches the game's random generator
}

TEST_F(Host, ScriptedPressesArriveInTheirFrame) {
    const std::string log = run(1, "jump.log");
    // 0.5 s and 1.0 s at 60 frames a second: frames 30 and 60.
    EXPECT_NE(log.find("[30] info: jump at frame 30"), std::string::npos) << log;
    EXPECT_NE(log.find("[60] info: jump at frame 60"), std::string::npos) << log;
    EXPECT_NE(log.find("[90] info: stopped after frame 90"), std::string::npos);
}

TEST_F(Host, ABrokenScriptStopsTheRunWithItsLine) {
    dir.write("jump.txt", "0.5 tap Jump\n0.2 press Spce\n");
    // No log file is set for this run, so the error is read from the capture.
    LogCapture capture;
    HostOptions o;
    o.headless = true;
    o.frames = 5;
    o.inputScript = (dir / "jump.txt").string();
    o.dataDir = (dir / "data").string();
    o.assetDir = (dir / "assets").string();
    EXPECT_NE(runHost(
                  o, [] { Types::add<Roller>("Roller"); }, "dice"),
              0);
    EXPECT_TRUE(capture.contains("jump.txt:2:", LogLevel::Error));
}

// A button over the right half of a canvas laid out for 1280x720; a click on it logs.
constexpr const char* kButtonScene = R"({"objects": [
  {"id": "dice", "name": "Dice", "components": [{"type": "Roller", "every": 1000}]},
  {"name": "Kanvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [{"name": "Tombol", "components": [
     {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     {"type": "UiImage"},
     {"type": "UiButton", "onClick": [{"target": "@dice", "component": "Roller", "method": "Clicked"}]}]}]}]})";

// One scripted run: the control scheme, the screen size and the pointer events to play, and
// whether the button should have logged a click.
struct ScreenCase {
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    ControlScheme controls;
    const char* screen;  // --screen, or "" for the default
    const char* script;
    bool clicked;
};

class HeadlessScreen : public ::testing::TestWithParam<ScreenCase> {};

// Without a window the screen is still there: scripted fingers and clicks land on the canvas.
TEST_P(HeadlessScreen, ScriptedPointersReachTheCanvas) {
    const ScreenCase& c = GetParam();
    // Each case gets a folder of its own, so no script or log is left over from another case.
    test::TempFolder dir;
    dir.write("assets/scenes/button.json", kButtonScene);
    dir.write("input.txt", c.script);
    HostOptions o;
    o.headless = true;
    o.scene = "button";
    o.frames = 30;
    o.controls = c.controls;
    // Tests for an empty string, so screen must never be a null pointer. For "" the size in
    // HostOptions stays at its default.
    if (*c.screen) {
        const auto size = parseScreenSize(c.screen);
        ASSERT_TRUE(size);
        o.screenWidth = size->first;
        o.screenHeight = size->second;
    }
    o.inputScript = (dir / "input.txt").string();
    o.dataDir = (dir / "data").string();
    o.assetDir = (dir / "assets").string();
    o.logFile = (dir / "run.log").string();
    ASSERT_EQ(runHost(
                  o, [] { Types::add<Roller>("Roller"); }, "button"),
              0);
    const std::string log = readFile(dir / "run.log");
    // Compares both ways: a click that should not have happened fails the case just as a missing
    // one does. The whole log is printed on failure.
    EXPECT_EQ(log.find("clicked at frame") != std::string::npos, c.clicked) << log;
}

// The anchors give the button the right half of the canvas: x 640 to 1280 at 1280 wide, so 1000
// hits and 300 misses. Each script presses at 0.1 s and releases at 0.2 s, and the 30 frames must
// reach past the release for a click to be logged. New cases need pointer positions in pixels of
// their own screen, not of the 1280x720 reference.
INSTANTIATE_TEST_SUITE_P(
    Host, HeadlessScreen,
    ::testing::Values(
        ScreenCase{"TouchOnTheButton", ControlScheme::Touch, "",
                   "0.1 touch begin 1 1000 360\n0.2 touch end 1\n", true},
        ScreenCase{"TouchBesideTheButton", ControlScheme::Touch, "",
                   "0.1 touch begin 1 300 360\n0.2 touch end 1\n", false},
        // The held left button is finger 0 in the touch scheme, the mouse pointer in the other.
        ScreenCase{"MouseAsFingerInTheTouchScheme", ControlScheme::Touch, "",
                   "0.1 mouse to 1000 360\n0.1 mouse down 0\n0.2 mouse up 0\n", true},
        ScreenCase{"MouseInTheKeyboardScheme", ControlScheme::Pc, "",
                   "0.1 mouse to 1000 360\n0.1 mouse down 0\n0.2 mouse up 0\n", true},
        // On a 640x360 screen the button covers x 320 to 640: 1000 is off the screen.
        ScreenCase{"SmallerScreen", ControlScheme::Touch, "640x360",
                   "0.1 touch begin 1 1000 180\n0.2 touch end 1\n", false},
        ScreenCase{"SmallerScreenOnTheButton", ControlScheme::Touch, "640x360",
                   "0.1 touch begin 1 500 180\n0.2 touch end 1\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Either case of the x is accepted. Both sides must be whole positive numbers with nothing after
// them, and a side as large as 99999 is refused rather than passed on.
TEST(HostOptions, ScreenSize) {
    EXPECT_EQ(parseScreenSize("1280x720"), (std::pair{1280, 720}));
    EXPECT_EQ(parseScreenSize("640X360"), (std::pair{640, 360}));
    for (const char* bad :
         {"", "1280", "x720", "1280x", "0x720", "-5x10", "12a0x720", "1280x720x3", "99999x10"})
        EXPECT_FALSE(parseScreenSize(bad)) << bad;
}

}  // namespace
}  // namespace samerti
