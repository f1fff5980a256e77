// Switching scenes: at the end of the frame, in the background with progress, and failures.

#include <gtest/gtest.h>

#include "Recorder.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// The tests share a world that already runs "small" (one object) and a folder that also holds
// "big", 600 objects named o0 to o599. Loads are driven by runFrame, so each test decides how many
// frames a load gets.
class SceneLoads : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        journal().clear();
        assets.write("scenes/small.json", R"({"objects": [{"name": "Small"}]})");
        std::string big = R"({"objects": [)";
        for (int i = 0; i < 600; ++i) {
            // The comma goes in front of each object except the first, which leaves no trailing
            // comma to spoil the JSON.
            big += i ? R"(,{"name": "o)" : R"({"name": "o)";
            big += std::to_string(i);
            big += R"("})";
        }
        assets.write("scenes/big.json", big + "]}");
        // A fatal failure in SetUp keeps the test body from running, so no test starts without the
        // "small" scene it relies on.
        ASSERT_TRUE(world.scenes().loadNow("small"));
    }
    TempFolder assets;
    // Must stay below assets: members are built in order and destroyed in reverse, so the folder
    // exists before the world is given its root and outlasts the world.
    World world{{.assetFolder = assets.root()}};
};

TEST_F(SceneLoads, LoadSwitchesAtTheEndOfTheFrame) {
    struct Loader : Component {
        // Points to a variable of the test, because the component goes away with the old scene and
        // could not be asked afterwards.
        bool* sawOld = nullptr;
        void onFrame() override {
            world().scenes().load("big");
            *sawOld = world().find("Small") != nullptr;
        }
    };
    bool sawOld = false;
    world.find("Small")->add<Loader>().sawOld = &sawOld;
    world.runFrame(0.02f);
    EXPECT_TRUE(sawOld);  // the old scene runs to the end of the frame
    EXPECT_EQ(world.scenes().activeName(), "big");
    EXPECT_EQ(world.find("Small"), nullptr);
    // o599 is the last object written to the file, so finding it shows that the scene was built to
    // its end.
    EXPECT_NE(world.find("o599"), nullptr);
}

TEST_F(SceneLoads, BackgroundLoadReportsProgressThenActivates) {
    std::shared_ptr<SceneLoad> op = world.scenes().loadAsync("big");
    std::vector<float> progress;
    // The limit of 20 frames turns a load that never finishes into a failed assertion below
    // instead of an endless loop.
    while (!op->isDone() && progress.size() < 20) {
        // Read before the frame runs, so the first entry is the untouched load and each later one
        // shows what the previous frame achieved.
        progress.push_back(op->progress());
        EXPECT_EQ(world.scenes().activeName(), "small");
        EXPECT_NE(world.find("Small"), nullptr);  // the current scene keeps running
        world.runFrame(0.02f);
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1);
    EXPECT_EQ(world.scenes().activeName(), "big");
    EXPECT_EQ(world.objectCount(), 600u);
    // 600 objects in slices of 256: 0, then 0.384, 0.768, 0.9 (shown for one frame), then done.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_FLOAT_EQ(progress[0], 0);
    EXPECT_NEAR(progress[1], 0.9 * 256 / 600, 1e-5);
    EXPECT_NEAR(progress[2], 0.9 * 512 / 600, 1e-5);
    EXPECT_FLOAT_EQ(progress[3], 0.9f);
}

TEST(SceneLoadTeardown, AWorldGoesWhileASceneIsBeingBuiltInTheBackground) {
    TempFolder assets;
    std::string big = R"({"objects": [{"name": "o0", "children": [{"name": "c0"}]})";
    for (int i = 1; i < 600; ++i) big += R"(,{"name": "o)" + std::to_string(i) + R"("})";
    assets.write("scenes/big.json", big + "]}");
    auto world = std::make_unique<World>(WorldConfig{.assetFolder = assets.root()});
    world->create("Current");
    std::shared_ptr<SceneLoad> op = world->scenes().loadAsync("big");
    world->runFrame(0.02f);
    // These two checks make sure the world is destroyed in the middle of the build: some objects
    // exist, but the scene is not yet active.
    ASSERT_FALSE(op->isDone());
    ASSERT_GT(op->progress(), 0);
    // The test still holds op here, so the load handle outlives its world. Nothing is checked
    // afterwards; the test passes if both can go in this order.
    world.reset();
}

TEST_F(SceneLoads, ActivationWaitsUntilAllowed) {
    std::shared_ptr<SceneLoad> op = world.scenes().loadAsync("small");
    op->allowActivation = false;
    // Five frames are more than one object needs, so it is the flag and not unfinished building
    // that holds progress at 0.9.
    for (int i = 0; i < 5; ++i) world.runFrame(0.02f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    op->allowActivation = true;
    world.runFrame(0.02f);
    EXPECT_TRUE(op->isDone());
}

TEST_F(SceneLoads, FailedBackgroundLoadIsDoneWithAnError) {
    LogCapture log;
    std::shared_ptr<SceneLoad> op = world.scenes().loadAsync("nowhere");
    world.runFrame(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(log.contains("nowhere", LogLevel::Error));
    EXPECT_EQ(world.scenes().activeName(), "small");
}

TEST_F(SceneLoads, SceneNamesCannotReachOutsideTheSceneFolder) {
    LogCapture log;
    // Followed from the scenes folder, this path leads back to the small.json that SetUp wrote.
    // The refusal therefore has to come from the name itself, not from a file that is absent.
    EXPECT_FALSE(world.scenes().loadNow("../scenes/small"));
    EXPECT_TRUE(log.contains("not a scene name", LogLevel::Error));
}

}  // namespace
}  // namespace samerti::test
