// The advert service on the test level: one surviving instance, the banner, interstitials whose
// continuations run exactly once, rewarded adverts, and the game frozen under full-screen ones.

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "game/ads/ads.h"
#include "tests/support/Scenario.h"

namespace samerti::test {
namespace {

using Show = ScriptedAdBackend::ShowScript;
using Outcome = ScriptedAdBackend::ShowOutcome;

ScenarioOptions level(std::function<void(Scenario&)> beforeLoad = nullptr, bool online = true) {
    return {
        .scene = "tests/scenes/spine.json", .online = online, .beforeLoad = std::move(beforeLoad)};
}

// Past the 0.1 s wait and the initialisation: every kind loaded.
void ready(Scenario& s) {
    s.seconds(0.5f);
    ASSERT_TRUE(ads::Instance);
}

int loadsOf(const Scenario& s, AdFormat format) {
    int n = 0;
    for (const auto& call : s.ads().loads())
        if (call.format == format) ++n;
    return n;
}

TEST(Ads, StartsOnceLoadsEveryKindAndSurvivesSceneChanges) {
    Scenario s(level());
    s.frame();
    ASSERT_TRUE(ads::Instance);
    EXPECT_EQ(s.ads().initializeCalls(), 0) << "initialisation waits 0.1 s";
    // At level start the banner is not there yet: the controller's hide only warns.
    EXPECT_TRUE(s.logged("Banner ad is not loaded or already destroyed."));
    ready(s);
    EXPECT_EQ(s.ads().initializeCalls(), 1);
    ads& service = *ads::Instance;
    EXPECT_TRUE(service.rewardedAd);
    EXPECT_TRUE(service.interstitialAd);
    ASSERT_TRUE(service.bannerView);
    EXPECT_EQ(loadsOf(s, AdFormat::Rewarded), 1);
    EXPECT_EQ(loadsOf(s, AdFormat::Interstitial), 1);
    EXPECT_EQ(s.ads().loads()[0].format, AdFormat::Rewarded) << "rewarded first";

    service.HideBannerAd();
    EXPECT_TRUE(s.logged("Hiding banner ad"));
    EXPECT_FALSE(service.bannerView->visible());
    service.ShowBannerAd();
    EXPECT_TRUE(s.logged("Showing banner ad"));
    EXPECT_TRUE(service.bannerView->visible());

    // A second service arriving with the next scene removes itself; the first stays.
    s.world().scenes().load("iklan");
    s.frames(3);
    EXPECT_EQ(s.world().scenes().activeName(), "iklan");
    EXPECT_EQ(ads::Instance.get(), &service);
    EXPECT_EQ(s.all<ads>().size(), 1u);
    EXPECT_NE(s.tryFind("RuangBerikut"), nullptr);
    EXPECT_EQ(s.ads().initializeCalls(), 1);
}

// Each World has its service: a level started beside another one (tests do) is served by its own.
TEST(Ads, AServiceInAnotherWorldIsNoRival) {
    Scenario first(level());
    ready(first);
    Scenario second(level());
    ready(second);
    ASSERT_TRUE(ads::Instance);
    EXPECT_EQ(&ads::Instance->world(), &second.world());
    EXPECT_EQ(second.all<ads>().size(), 1u);
    EXPECT_EQ(first.all<ads>().size(), 1u);
}

// The continuation of every request runs exactly once, in the order asked, whatever happens to
// the advert: a second request while one is on screen waits for it instead of taking its place.
TEST(Ads, EveryInterstitialContinuationRunsExactlyOnce) {
    struct Case {
        const char* name;
        std::vector<Show> shows;
        bool loadFails;
        int finishOpen;  // adverts left open by StaysOpen to close, one after the other
    };
    const Case cases[] = {
        {"closed", {{Outcome::Completes}}, false, 0},
        {"fails to show", {{Outcome::FailsToShow}}, false, 0},
        {"none loaded", {}, true, 0},
        {"second request while open", {{Outcome::StaysOpen}}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(level([&](Scenario& s) {
            s.ads().scriptShows(c.shows);
            if (c.loadFails)
                s.ads().scriptLoads(AdFormat::Interstitial, {ScriptedAdBackend::fails("kosong")});
        }));
        ready(s);
        std::vector<int> ran;
        ads::Instance->ShowInterstitialAd([&] { ran.push_back(1); });
        ads::Instance->ShowInterstitialAd([&] { ran.push_back(2); });
        s.frames(3);
        for (int i = 0; i < c.finishOpen; ++i) {
            EXPECT_TRUE(ran.empty()) << "nothing runs while the advert is on screen";
            s.ads().finishOpen(false);
            s.frames(3);
        }
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
        s.seconds(1);
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
        EXPECT_EQ(s.world().time().timeScale(), 1);
    }
}

// An interstitial that fails to show leaves the time scale and the audio as they were; one that
// closes runs the game at full speed even if it had been slowed or paused before.
TEST(Ads, TheGameIsFrozenOnlyWhileAnAdvertCoversIt) {
    for (const Outcome outcome : {Outcome::FailsToShow, Outcome::Completes}) {
        Scenario s(level([&](Scenario& s) { s.ads().scriptShows({{outcome}}); }));
        ready(s);
        s.world().time().setTimeScale(0.5f);
        float scaleInContinuation = -1;
        ads::Instance->ShowInterstitialAd(
            [&] { scaleInContinuation = s.world().time().timeScale(); });
        s.frames(2);
        const float expected = outcome == Outcome::FailsToShow ? 0.5f : 1.0f;
        EXPECT_EQ(scaleInContinuation, expected);
        EXPECT_EQ(s.world().time().timeScale(), expected);
        EXPECT_FALSE(s.world().service<Audio>().paused());
    }
}

// Reloads after a show: interstitials only with the internet reachable, rewarded ones always.
TEST(Ads, ReloadsFollowTheReachability) {
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        Scenario s(level(nullptr, online));
        ready(s);
        ads::Instance->ShowInterstitialAd(nullptr);
        s.frames(3);
        ads::Instance->ShowRewardedAd([](const AdReward&) {});
        s.frames(3);
        EXPECT_EQ(loadsOf(s, AdFormat::Interstitial), online ? 2 : 1);
        EXPECT_EQ(loadsOf(s, AdFormat::Rewarded), 2);
        EXPECT_EQ(bool(ads::Instance->interstitialAd && ads::Instance->interstitialAd->canShow()),
                  online);
        EXPECT_TRUE(ads::Instance->rewardedAd && ads::Instance->rewardedAd->canShow());
    }
}

TEST(Ads, TheRewardIsGrantedOnlyWhenTheAdvertGrantsIt) {
    struct Case {
        const char* name;
        std::vector<Show> shows;
        bool loadFails;
        int rewards;
    };
    const Case cases[] = {
        {"watched to the end", {{Outcome::Completes}}, false, 1},
        {"closed early", {{Outcome::ClosedEarly}}, false, 0},
        {"fails to show", {{Outcome::FailsToShow}}, false, 0},
        {"none loaded", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(level([&](Scenario& s) {
            s.ads().scriptShows(c.shows);
            if (c.loadFails)
                s.ads().scriptLoads(AdFormat::Rewarded, {ScriptedAdBackend::fails("kosong")});
        }));
        ready(s);
        int rewards = 0;
        std::string kind;
        ads::Instance->ShowRewardedAd([&](const AdReward& reward) {
            ++rewards;
            kind = reward.type;
        });
        s.seconds(1);
        EXPECT_EQ(rewards, c.rewards);
        if (c.rewards) EXPECT_EQ(kind, s.ads().reward.type);
        EXPECT_EQ(s.world().time().timeScale(), 1);
    }
}

// The loaders a level may bind to buttons load only what is missing.
TEST(Ads, LoadersLoadOnlyWhatIsMissing) {
    Scenario s(level());
    ready(s);
    const size_t before = s.ads().loads().size();
    ads::Instance->buatiklanlangsung();
    ads::Instance->buatreward();
    ads::Instance->buatinterestial();
    ads::Instance->buatbanner();
    s.frames(2);
    EXPECT_EQ(s.ads().loads().size(), before);

    ads::Instance->DestroyBannerAd();
    EXPECT_FALSE(ads::Instance->bannerView);
    ads::Instance->ShowBannerAd();
    EXPECT_EQ(s.logCount("Banner ad is not loaded or already destroyed."), 2);
    ads::Instance->buatbanner();
    EXPECT_TRUE(ads::Instance->bannerView);
}

}  // namespace
}  // namespace samerti::test
