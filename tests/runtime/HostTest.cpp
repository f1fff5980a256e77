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
    int every = 10;
    void onFrame() override {
        const auto frame = world().time().frameCount();
        if (world().service<VirtualInput>().wentDown("Jump"))
            Log::info("jump at frame " + std::to_string(frame));
        if (frame % every == 0)
            Log::info("roll " + std::to_string(world().random().range(0, 1000)));
    }
    static void reflect(TypeBuilder<Roller>& t) { t.field("every", &Roller::every); }
};

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("assets/scenes/dice.json", R"({"objects": [{"name": "Dice", "components": [
            {"type": "Roller", "every": 7}]}]})");
        dir.write("jump.txt", "# jump twice\n0.5 tap Jump\n1.0 tap Jump\n");
    }

    std::string run(std::uint64_t seed, const std::string& logName) {
        HostOptions o;
        o.headless = true;
        o.scene = "dice";
        o.frames = 90;
        o.seed = seed;
        o.frameDt = 1.0f / 60;
        o.inputScript = (dir / "jump.txt").string();
        o.dataDir = (dir / "data").string();
        o.assetDir = (dir / "assets").string();
        o.logFile = (dir / logName).string();
        EXPECT_EQ(runHost(o, [] { Types::add<Roller>("Roller"); }, "dice"), 0);
        return readFile(dir / logName);
    }

    test::TempFolder dir;
};

TEST_F(Host, SameArgumentsGiveTheSameLog) {
    const std::string first = run(7, "a.log");
    const std::string second = run(7, "b.log");
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("roll "), std::string::npos);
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
    LogCapture capture;
    HostOptions o;
    o.headless = true;
    o.frames = 5;
    o.inputScript = (dir / "jump.txt").string();
    o.dataDir = (dir / "data").string();
    o.assetDir = (dir / "assets").string();
    EXPECT_NE(runHost(o, [] { Types::add<Roller>("Roller"); }, "dice"), 0);
    EXPECT_TRUE(capture.contains("jump.txt:2:", LogLevel::Error));
}

}  // namespace
}  // namespace samerti
