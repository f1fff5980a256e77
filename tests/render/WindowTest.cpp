/*
 * Drives the real window and its event queue. Tests push SDL events, pumpEvents() moves them into
 * the input object, and beginFrame() must follow before the input's state shows them. The
 * remaining tests cover frame pacing, a missing rumble device and opening a window with no
 * display.
 */
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/window/Rumble.h"
#include "tests/render/RenderFixture.h"

namespace samerti {
namespace {

class WindowEvents : public RenderTest {};

TEST_F(WindowEvents, PumpKeepsTheScreenSizeAndFeedsEventsUntilClosed) {
    EXPECT_TRUE(window->pumpEvents(*input));
    input->beginFrame(0);
    EXPECT_EQ(input->screenWidth(), window->drawableWidth());
    EXPECT_EQ(input->screenHeight(), window->drawableHeight());

    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_E;
    SDL_PushEvent(&down);
    EXPECT_TRUE(window->pumpEvents(*input));
    input->beginFrame(0);
    EXPECT_TRUE(input->getKeyDown(Key::E));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A quit event turns the result false, which tells the caller to leave its loop.
    EXPECT_FALSE(window->pumpEvents(*input));
    input->beginFrame(0);
    EXPECT_FALSE(input->getKey(Key::E));  // closing lets go of what was held
}

TEST_F(WindowEvents, HeldLeftButtonReachesTheUiAsFingerZero) {
    window->setMouseAsTouch(true);
    ui->setMouseIsPointer(false);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 20;
    press.button.y = 20;
    SDL_PushEvent(&press);
    window->pumpEvents(*input);
    input->beginFrame(0);
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->touch(0).fingerId, 0);
    // SDL counts y down from the top and the UI counts up from the bottom, so row 20 becomes
    // height - 1 - 20, that is height - 21.
    EXPECT_EQ(input->touch(0).position, (Vec2{20, float(window->drawableHeight() - 21)}));
}

TEST_F(WindowEvents, FrameRateCapSpacesFrames) {
    window->limitFrameRate(0);
    float total = 0;
    for (int i = 0; i < 5; ++i) total += window->limitFrameRate(50);
    // At 50 frames a second each call should take 0.02 s, so five take 0.1 s; 2 ms are allowed for
    // timer error.
    EXPECT_GE(total, 5 * 0.02f - 0.002f);
    EXPECT_GT(window->limitFrameRate(0), 0);
}

TEST(Rumble, WithoutADeviceOneLineSaysSo) {
    LogCapture log;
    std::unique_ptr<Rumble> rumble = Rumble::openFirst();
    if (rumble) GTEST_SKIP() << "this machine has a rumble device";
    EXPECT_EQ(log.count("vibration"), 1);
}

}  // namespace
}  // namespace samerti

namespace samerti {
namespace {

// With no display SDL would fall back to a driver that draws nowhere: the player must be told
// to run headless instead of getting an invisible game.
TEST(WindowOpen, WithoutADisplayItSuggestsHeadless) {
    const char* display = std::getenv("DISPLAY");
    // Copied into a string because the pointer from getenv() may no longer be valid once the
    // variable is removed.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Result<std::unique_ptr<Window>> window = Window::open({});
    // Put back before the assertion, which would leave the function on failure and keep DISPLAY
    // unset for later tests.
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_FALSE(window);
    EXPECT_NE(window.error().find("--headless"), std::string::npos) << window.error();
}

}  // namespace
}  // namespace samerti
