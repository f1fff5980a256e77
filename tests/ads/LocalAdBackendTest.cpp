// The local back end: full-screen cards that count real time down while the game is frozen, the
// close button clicked through the UI, rewards only for a card watched to the end, and the
// banner strip at the top of the screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/scene/World.h"
#include "engine/ui/Register.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

using Lines = std::vector<std::string>;

AdServiceConfig localCards(float countdownSeconds) {
    AdServiceConfig config;
    config.backend = "local";
    config.local.countdownSeconds = countdownSeconds;
    return config;
}

// Runs the local back end with the real UI and pointer input. Tests move time on with frame() and
// seconds(), press what is on screen with tap(), and read the outcome from `events` and from the
// objects found in the world.
class LocalAdTest : public ::testing::Test {
protected:
    LocalAdTest() {
        // One empty scene, to switch scenes under the adverts.
        scenes.write("scenes/rumah.json", R"({"objects": [{"name": "Rumah"}]})");
        registerUiTypes();
        // The banner test counts on this size: its top edge is at 720 and its middle at 640.
        input.setScreenSize(1280, 720);
    }

    // Taps the middle of a UI object through the pointer path, as a player would.
    void tap(const std::string& name) {
        SceneObject* object = world.find(name);
        ASSERT_NE(object, nullptr) << name;
        const Vec2 point = ui.screenRect(object->get<UiRect>()).center();
        // Press and release fall in separate frames, so the UI sees both. A tap therefore also
        // moves real time on by 0.04 s.
        input.touchBegin(0, point);
        frame();
        input.touchEnd(0);
        frame();
    }
    void frame(float realSeconds = 0.02f) { world.runFrame(realSeconds); }
    void seconds(float realSeconds) {
        // Steps of 0.1 s: seconds(1) runs ten frames and seconds(0) none. The small margin keeps
        // float rounding in `t` from adding one more.
        for (float t = 0; t < realSeconds - 1e-4f; t += 0.1f) frame(0.1f);
    }
    [[nodiscard]] std::string text(const std::string& name) const {
        SceneObject* object = world.find(name);
        // A missing object gives a readable word in the failed comparison rather than a null
        // access.
        return object ? object->get<UiText>().text : "(none)";
    }
    // Only for use while a card is up, since the button is looked up without a check.
    [[nodiscard]] bool closable() const {
        return world.find("AdCardClose")->get<UiButton>().interactable;
    }

    // Watches an advert the way the game does: frozen while it is open.
    template <class Ad>
    void watch(Ad& ad) {
        ad.onOpened = [this] {
            world.time().setTimeScale(0);
            events.push_back("opened");
        };
        ad.onClosed = [this] {
            world.time().setTimeScale(1);
            events.push_back("closed");
        };
        ad.onImpression = [this] { events.push_back("impression"); };
        ad.onClicked = [this] { events.push_back("clicked"); };
        ad.onPaid = [this](const AdValue& v) { events.push_back("paid " + v.currency); };
        ad.onFailedToShow = [this](const AdError& e) { events.push_back("failed " + e.message); };
    }

    // Takes the service's load method as a pointer, so one helper serves both formats; `Ad` must
    // be named by the caller, as it can't be deduced from the return type. The result is null if
    // nothing arrived within the frame.
    template <class Ad, class Load>
    std::shared_ptr<Ad> load(Load loader) {
        std::shared_ptr<Ad> held;
        (ads.*loader)("", {}, [&](std::shared_ptr<Ad> ad, std::optional<AdError>) { held = ad; });
        frame();
        return held;
    }

    // Declared before the world, which takes its asset folder from here, and so also destroyed
    // after it.
    TempFolder scenes;
    World world{{.assetFolder = scenes.root()}};
    Input& input = world.addService<Input>();
    VirtualInput& virtualInput = world.addService<VirtualInput>();
    Ui& ui = world.addService<Ui>();
    AdService& ads = world.addService<AdService>(localCards(2));
    Lines events;
};

TEST_F(LocalAdTest, AnInterstitialCardClosesOnlyAfterItsCountdown) {
    auto ad = load<InterstitialAd>(&AdService::loadInterstitial);
    ASSERT_TRUE(ad);
    watch(*ad);
    ad->show();
    frame();
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid IDR"}));
    EXPECT_EQ(text("AdCardTitle"), "Iklan");
    EXPECT_EQ(text("AdCardCloseLabel"), "Tutup");
    EXPECT_EQ(text("AdCardCountdown"), "Iklan dapat ditutup dalam 2 detik");
    EXPECT_FALSE(closable());

    tap("AdCardClose");  // too early: nothing happens
    EXPECT_NE(world.find("AdCard"), nullptr);
    EXPECT_EQ(events.size(), 3u);

    seconds(1);  // real time runs on while the game is frozen
    EXPECT_EQ(world.time().timeScale(), 0);
    // With the tap's two frames, a little over 1 s of the 2 has passed; what is left, just under 1
    // s, still reads as 1.
    EXPECT_EQ(text("AdCardCountdown"), "Iklan dapat ditutup dalam 1 detik");
    seconds(1);
    EXPECT_EQ(text("AdCardCountdown"), "Iklan dapat ditutup");
    ASSERT_TRUE(closable());

    tap("AdCardClose");
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid IDR", "closed"}));
    EXPECT_EQ(world.find("AdCard"), nullptr);
    EXPECT_EQ(world.time().timeScale(), 1);
    EXPECT_FALSE(ads.fullScreenOpen());
}

TEST_F(LocalAdTest, ARewardedCardRewardsOnlyAWatchedCountdown) {
    struct Case {
        const char* name;
        float watchSeconds;  // before the close button is tapped
        Lines expected;
    };
    // The countdown is 2 s, so 2.5 s earns the reward, while 1 s and 0 s close the card before it.
    // Closing early is no failure: the card still opens, counts an impression and is paid for.
    const Case cases[] = {
        {"watched", 2.5f, {"opened", "impression", "paid IDR", "reward hadiah 1", "closed"}},
        {"closed early", 1, {"opened", "impression", "paid IDR", "closed"}},
        {"closed at once", 0, {"opened", "impression", "paid IDR", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto ad = load<RewardedAd>(&AdService::loadRewarded);
        ASSERT_TRUE(ad);
        watch(*ad);
        ad->show([this](const AdReward& r) {
            events.push_back("reward " + r.type + " " + std::to_string(int(r.amount)));
        });
        frame();
        EXPECT_TRUE(closable());  // a rewarded card may be left at any time
        // Checked in every pass, so each new card must start its countdown afresh.
        EXPECT_EQ(text("AdCardCountdown"), "Hadiah dalam 2 detik");
        seconds(c.watchSeconds);
        tap("AdCardClose");
        // Longer than the whole countdown, so a reward still pending on a card closed early would
        // turn up here.
        seconds(3);  // nothing comes later
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(world.find("AdCard"), nullptr);
    }
}

TEST_F(LocalAdTest, TappingTheCardIsOneClick) {
    auto ad = load<InterstitialAd>(&AdService::loadInterstitial);
    watch(*ad);
    ad->show();
    frame();
    tap("AdCardTitle");  // the title lets the tap through to the card
    // The second tap lands on the same card and must not add another "clicked".
    tap("AdCardBody");
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid IDR", "clicked"}));
}

TEST_F(LocalAdTest, AnAdvertLetGoOfWhileOpenTakesItsCardAlong) {
    auto first = load<InterstitialAd>(&AdService::loadInterstitial);
    auto second = load<InterstitialAd>(&AdService::loadInterstitial);
    // The first advert is not watched, so everything in `events` at the end comes from the second.
    first->show();
    frame();
    ASSERT_NE(world.find("AdCard"), nullptr);
    EXPECT_FALSE(second->canShow());
    // Drops the last reference without calling destroy(). The card must go and the screen come
    // free, so the second advert, loaded earlier and blocked until now, can be shown.
    first.reset();
    frame();
    EXPECT_EQ(world.find("AdCard"), nullptr);
    EXPECT_FALSE(ads.fullScreenOpen());
    ASSERT_TRUE(second->canShow());
    watch(*second);
    second->show();
    frame();
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid IDR"}));
}

TEST_F(LocalAdTest, TheBannerIsAStripAtTheTopThatHidesAndShows) {
    auto banner = ads.createBanner("", AdSize::standardBanner(), AdPosition::Top);
    int loaded = 0;
    int impressions = 0;
    banner->onLoaded = [&] { ++loaded; };
    banner->onImpression = [&] { ++impressions; };
    banner->load({});
    frame();
    EXPECT_EQ(loaded, 1);
    SceneObject* strip = world.find("AdBannerStrip");
    ASSERT_NE(strip, nullptr);
    const Rect2 rect = ui.screenRect(strip->get<UiRect>());
    // Screen y grows upwards, so the rectangle's largest y is its top edge.
    EXPECT_FLOAT_EQ(rect.max().y, 720);  // against the top edge
    EXPECT_FLOAT_EQ(rect.center().x, 640);
    // Compares the shape only, 320 by 50, so the strip may be scaled to the screen.
    EXPECT_FLOAT_EQ(rect.size.x / rect.size.y, 320.0f / 50);

    banner->hide();
    frame();
    EXPECT_EQ(world.find("AdBannerStrip"), nullptr);
    banner->show();
    frame();
    EXPECT_NE(world.find("AdBannerStrip"), nullptr);
    // Hiding and showing again is not a new impression; the next load() is, and brings the count
    // to 2.
    EXPECT_EQ(impressions, 1);  // seen once per load
    banner->load({});
    frame();
    EXPECT_EQ(impressions, 2);

    // Switches to the scene the fixture wrote. Finding "Rumah" afterwards proves the switch took
    // place and the strip did not survive just because nothing changed.
    ASSERT_TRUE(world.scenes().loadNow("rumah"));  // the banner outlives the scene
    frame();
    EXPECT_NE(world.find("AdBannerStrip"), nullptr);
    EXPECT_NE(world.find("Rumah"), nullptr);

    banner->destroy();
    frame();
    // Looks for "AdBanner" and not the strip, because the strip can't be found after a mere hide()
    // either.
    EXPECT_EQ(world.find("AdBanner"), nullptr);
}

TEST_F(LocalAdTest, ABannerLetGoOfTakesItsStripAlong) {
    auto banner = ads.createBanner("", AdSize::standardBanner(), AdPosition::Top);
    banner->load({});
    frame();
    ASSERT_NE(world.find("AdBanner"), nullptr);
    // Letting go of the last reference, with no destroy() call, must be enough to remove the
    // banner.
    banner.reset();
    frame();
    EXPECT_EQ(world.find("AdBanner"), nullptr);
}

}  // namespace
}  // namespace samerti::test
