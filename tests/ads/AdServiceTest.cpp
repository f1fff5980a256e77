// The advert service over the scripted and none back ends: initialisation, load completions,
// full-screen events, banners, and when and where every callback runs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/ads/ScriptedAdBackend.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

using Outcome = ScriptedAdBackend::ShowOutcome;
using Lines = std::vector<std::string>;

// With no unit given, interstitialUnit is set to the empty string; the other formats' units keep
// the config's defaults.
AdServiceConfig configWith(std::string backend, std::string interstitialUnit = {}) {
    AdServiceConfig config;
    config.backend = std::move(backend);
    config.interstitialUnit = std::move(interstitialUnit);
    return config;
}

// A world whose advert service runs on a scripted back end. Tests queue outcomes on `scripted`,
// call the service through `ads`, step frames, then compare `events` with the exact list expected,
// so a missing, repeated or misplaced callback fails the comparison.
class AdServiceTest : public ::testing::Test {
protected:
    AdServiceTest() {
        auto backend = std::make_unique<ScriptedAdBackend>();
        // Taken before the move: the service owns the back end from the next line on, and this
        // bare pointer stays good only while the service keeps it.
        scripted = backend.get();
        ads = &world.addService<AdService>(std::move(backend));
    }

    // Notes a callback, and whether it ran where it must: the main thread, inside a frame.
    void note(std::string what) {
        // The mark goes into the noted text itself, so a callback run in the wrong place breaks
        // the list comparison of whichever test it happens in, and the failure message shows which
        // one it was.
        if (std::this_thread::get_id() != mainThread || !world.inFrame())
            what += " (outside the frame step!)";
        events.push_back(std::move(what));
    }

    // Replaces the advert's handlers with ones that write to `events`. Call it before show(), or
    // the first events may go unnoted.
    template <class Ad>
    void watch(Ad& ad) {
        ad.onOpened = [this] { note("opened"); };
        ad.onClosed = [this] { note("closed"); };
        ad.onFailedToShow = [this](const AdError& e) {
            note("failed: " + std::string(adErrorCodeName(e.code)));
        };
        ad.onImpression = [this] { note("impression"); };
        ad.onClicked = [this] { note("clicked"); };
        ad.onPaid = [this](const AdValue& v) { note("paid " + std::to_string(v.micros)); };
    }

    // The load must complete in the one frame run here, since the callback writes to a local
    // through a reference. The error is dropped: a failed load shows only as a null return, which
    // callers check with ASSERT_TRUE where it matters.
    std::shared_ptr<InterstitialAd> loadInterstitial() {
        std::shared_ptr<InterstitialAd> held;
        ads->loadInterstitial("unit-i", {}, [&](auto ad, auto) { held = ad; });
        world.runFrame(0.02f);
        return held;
    }
    std::shared_ptr<RewardedAd> loadRewarded() {
        std::shared_ptr<RewardedAd> held;
        ads->loadRewarded("unit-r", {}, [&](auto ad, auto) { held = ad; });
        world.runFrame(0.02f);
        return held;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(0.02f);
    }

    World world;
    ScriptedAdBackend* scripted = nullptr;
    AdService* ads = nullptr;
    // Set while the fixture is built, on the thread that then runs the test and its frames; note()
    // compares against it.
    std::thread::id mainThread = std::this_thread::get_id();
    Lines events;
};

TEST_F(AdServiceTest, InitialisationCompletesOnceInTheFrameStep) {
    ads->initialize([this](const AdInitStatus& s) { note("init " + s.backend); });
    // Nothing may arrive before a frame has run, neither the callback nor the initialised state.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ads->initialized());
    frames(3);
    EXPECT_EQ(events, Lines{"init scripted"});
    EXPECT_TRUE(ads->initialized());

    // Asking again after completion still gets an answer through the frame step, but the back end
    // is not started a second time, as the count of 1 shows.
    ads->initialize([this](const AdInitStatus& s) { note("again " + s.backend); });
    frames(2);
    EXPECT_EQ(events, (Lines{"init scripted", "again scripted"}));
    EXPECT_EQ(scripted->initializeCalls(), 1);
}

TEST_F(AdServiceTest, ALoadCompletesOnceWithTheAdvertOrTheError) {
    struct Case {
        AdFormat format;
        bool succeeds;
        bool fromWorker;
    };
    // Each format succeeds and fails on the main thread; the last two rows have the back end
    // answer from a worker, where the callback must still reach the main thread inside a frame.
    const Case cases[] = {
        {AdFormat::Interstitial, true, false}, {AdFormat::Interstitial, false, false},
        {AdFormat::Rewarded, true, false},     {AdFormat::Rewarded, false, false},
        {AdFormat::Interstitial, true, true},  {AdFormat::Rewarded, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adFormatName(c.format)) + (c.succeeds ? " ok" : " fails") +
                     (c.fromWorker ? " from a worker" : ""));
        events.clear();
        scripted->answerFromWorker = c.fromWorker;
        // One scripted failure serves one load. Successful rows script nothing and rely on success
        // being the default, so a failure left over from an earlier row would show up in them.
        if (!c.succeeds)
            scripted->scriptLoads(c.format, {ScriptedAdBackend::fails("tidak ada iklan")});
        // Generic in the advert type, so one callback serves both formats. It must get exactly one
        // of the two: with a null advert the left side is true, so the error has to be there to
        // make the right side false.
        auto done = [this](auto ad, std::optional<AdError> error) {
            EXPECT_NE(ad == nullptr, !error.has_value());
            if (ad) {
                EXPECT_TRUE(ad->canShow());
                note("loaded " + ad->unitId());
            } else {
                note("error " + error->message);
            }
        };
        if (c.format == AdFormat::Interstitial) ads->loadInterstitial("unit-x", {{"horor"}}, done);
        else ads->loadRewarded("unit-x", {{"horor"}}, done);
        EXPECT_TRUE(events.empty());  // never inside the call
        // More frames than a load should need: a completion delivered twice would add a second
        // line and fail the comparison.
        frames(3);
        EXPECT_EQ(events, Lines{c.succeeds ? "loaded unit-x" : "error tidak ada iklan"});
        ASSERT_FALSE(scripted->loads().empty());
        EXPECT_EQ(scripted->loads().back().unitId, "unit-x");
        EXPECT_EQ(scripted->loads().back().request.keywords, Lines{"horor"});
    }
}

TEST_F(AdServiceTest, AShowReportsItsEventsOnceEachInOrder) {
    // One scripted show and the full list of events it must cause, in order.
    struct Case {
        const char* name;
        AdFormat format;
        ScriptedAdBackend::ShowScript show;
        Lines expected;
    };
    // The second value of a show script, where given, adds a click. A reward comes before "closed"
    // and only when the show completes; a show that fails reports that alone, with no "opened" or
    // "closed".
    const Case cases[] = {
        {"interstitial closed",
         AdFormat::Interstitial,
         {Outcome::Completes},
         {"opened", "impression", "paid 1500", "closed"}},
        {"interstitial clicked",
         AdFormat::Interstitial,
         {Outcome::Completes, true},
         {"opened", "impression", "paid 1500", "clicked", "closed"}},
        {"interstitial fails", AdFormat::Interstitial, {Outcome::FailsToShow}, {"failed: no fill"}},
        {"rewarded watched",
         AdFormat::Rewarded,
         {Outcome::Completes},
         {"opened", "impression", "paid 1500", "reward koin 10", "closed"}},
        {"rewarded closed early",
         AdFormat::Rewarded,
         {Outcome::ClosedEarly},
         {"opened", "impression", "paid 1500", "closed"}},
        {"rewarded fails", AdFormat::Rewarded, {Outcome::FailsToShow}, {"failed: no fill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        scripted->scriptShows({c.show});
        // Keeps the advert alive after its branch ends, through the base type both formats share,
        // so the frames below still have something to report on.
        std::shared_ptr<FullScreenAd> shown;
        if (c.format == AdFormat::Interstitial) {
            auto ad = loadInterstitial();
            ASSERT_TRUE(ad);
            watch(*ad);
            ad->show();
            shown = ad;
        } else {
            auto ad = loadRewarded();
            ASSERT_TRUE(ad);
            watch(*ad);
            ad->show([this](const AdReward& r) {
                // The amount is cut to a whole number so that it prints as "10" and not with
                // decimals.
                note("reward " + r.type + " " + std::to_string(int(r.amount)));
            });
            shown = ad;
        }
        // show() only books the screen: no event has run yet, but the screen already counts as
        // taken and this advert can't be shown again.
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(ads->fullScreenOpen());
        EXPECT_FALSE(shown->canShow());
        frames(4);
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(ads->fullScreenOpen());
        EXPECT_FALSE(shown->isOpen());
    }
}

// Three shows that must be refused: one while another advert covers the screen, a second show of
// the same advert, and one of a destroyed advert.
TEST_F(AdServiceTest, ShowsThatCannotHappenFailOnce) {
    // Holds the first advert open until finishOpen(), so that the second has something to collide
    // with.
    scripted->scriptShows({{Outcome::StaysOpen}});
    auto first = loadRewarded();
    auto second = loadInterstitial();
    auto third = loadInterstitial();
    watch(*first);
    bool earned = false;
    first->show([&](const AdReward&) { earned = true; });
    frames(1);
    EXPECT_TRUE(first->isOpen());
    EXPECT_FALSE(second->canShow());  // the screen is taken

    // A list of its own, since `events` is following the first advert. onOpened is noted too, to
    // prove the refused advert never opens.
    std::vector<std::string> secondEvents;
    second->onFailedToShow = [&](const AdError& e) { secondEvents.push_back(e.message); };
    second->onOpened = [&] { secondEvents.push_back("opened"); };
    second->show();
    frames(2);
    EXPECT_EQ(secondEvents, Lines{"another advert covers the screen"});

    // False ends the show without the reward, so `earned` must stay false although the advert was
    // opened and paid for.
    scripted->finishOpen(false);  // closed before the reward
    frames(2);
    EXPECT_FALSE(earned);
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid 1500", "closed"}));

    events.clear();
    first->show([&](const AdReward&) { earned = true; });  // shown once already
    // The handlers are attached after destroy(), so the silence comes from the advert itself and
    // not from a want of anyone listening.
    third->destroy();
    watch(*third);
    third->show();
    frames(2);
    EXPECT_EQ(events, Lines{"failed: already shown"});  // the destroyed one says nothing
    EXPECT_FALSE(earned);
    // Four calls to show() were made, and only the first reached the screen.
    EXPECT_EQ(scripted->presented(), 1);
}

// destroy() on an open advert must take it off the screen and cut off whatever it would still
// report.
TEST_F(AdServiceTest, DestroyingAnOpenAdvertWithdrawsItAndDropsItsEvents) {
    scripted->scriptShows({{Outcome::StaysOpen}});
    auto ad = loadInterstitial();
    watch(*ad);
    ad->show();
    frames(1);
    ad->destroy();
    // The back end finishes the show after the advert is gone. A "closed" would follow if events
    // still got through; the list below ends at "paid 1500".
    scripted->finishOpen(true);
    frames(2);
    EXPECT_EQ(events, (Lines{"opened", "impression", "paid 1500"}));
    EXPECT_EQ(scripted->withdrawn(), 1);
    EXPECT_FALSE(ads->fullScreenOpen());
    EXPECT_FALSE(ad->canShow());
}

TEST_F(AdServiceTest, BannerLoadsShowsHidesAndIsDestroyed) {
    auto banner = ads->createBanner("unit-b", AdSize::standardBanner(), AdPosition::Top);
    banner->onLoaded = [this] { note("loaded"); };
    banner->onLoadFailed = [this](const AdError& e) { note("failed " + e.message); };
    // One failure is queued, so the first load fails and the second succeeds.
    scripted->scriptLoads(AdFormat::Banner, {ScriptedAdBackend::fails("kosong")});

    banner->load({});
    frames(1);
    banner->load({});
    // The second load has been asked for but no frame has run since, so only the first result is
    // in.
    EXPECT_EQ(events, Lines{"failed kosong"});
    frames(1);
    EXPECT_EQ(events, (Lines{"failed kosong", "loaded"}));
    EXPECT_TRUE(banner->loaded());

    banner->hide();
    banner->hide();
    EXPECT_FALSE(banner->visible());
    banner->show();
    // A load after destroy() still answers, through onLoadFailed, so a caller waiting for a result
    // gets one.
    banner->destroy();
    banner->destroy();
    banner->load({});
    frames(2);
    EXPECT_EQ(events, (Lines{"failed kosong", "loaded", "failed the banner was destroyed"}));
    // What reached the back end: the repeated hide and destroy are dropped, and the load after
    // destruction never gets there.
    EXPECT_EQ(scripted->bannerCalls(), (Lines{"load", "load", "hide", "show", "destroy"}));
    EXPECT_EQ(scripted->loads().back().unitId, "unit-b");
}

// No service is built in advance: the back end is chosen when the service is added, so each test
// sets up its own world first.
class BackendChoiceTest : public ::testing::Test {
protected:
    Settings& settings(World& world) {
        return world.addService<Settings>(folder / "settings.json");
    }

    TempFolder folder;
};

TEST_F(BackendChoiceTest, TheNoneBackEndFailsEveryLoad) {
    World world;
    AdService& ads = world.addService<AdService>(configWith("none"));
    EXPECT_EQ(ads.backendName(), "none");
    Lines said;
    ads.initialize([&](const AdInitStatus& s) { said.push_back(s.ready ? "ready" : "off"); });
    // The error is asserted before it is read, since the lines after it would otherwise look into
    // an empty optional.
    auto record = [&](auto ad, std::optional<AdError> error) {
        EXPECT_FALSE(ad);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, AdErrorCode::Disabled);
        said.push_back(error->message);
    };
    ads.loadInterstitial("unit-i", {}, record);
    ads.loadRewarded("unit-r", {}, record);
    auto banner = ads.createBanner("unit-b", AdSize::standardBanner(), AdPosition::Top);
    banner->onLoaded = [&] { said.push_back("banner loaded"); };
    banner->onLoadFailed = [&](const AdError& e) { said.push_back(e.message); };
    banner->load({});
    // A single frame delivers all four answers, in the order they were asked for; initialisation
    // answers too, with `ready` false.
    world.runFrame(0.02f);
    EXPECT_EQ(said,
              (Lines{"off", "no interstitial advert: adverts are switched off (ads.backend none)",
                     "no rewarded advert: adverts are switched off (ads.backend none)",
                     "no banner advert: adverts are switched off (ads.backend none)"}));
    EXPECT_FALSE(banner->loaded());
}

TEST_F(BackendChoiceTest, TheSettingChoosesTheBackEndAndTheUnits) {
    struct Case {
        std::string setting;  // empty: not set
        std::string chosen;
        bool complains;
    };
    // The config below always asks for "local". The first row shows it used when nothing is set,
    // the second shows the setting winning over it, and the last shows an unknown name ending at
    // "none" with an error logged.
    const Case cases[] = {
        {"", "local", false},
        {"none", "none", false},
        {"local", "local", false},
        {"iklanku", "none", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        LogCapture log;
        World world;
        Settings& stored = settings(world);
        // Every row uses the same settings.json, so it is emptied first; otherwise the row without
        // a setting could pick up a stored one.
        stored.clear();
        if (!c.setting.empty()) stored.setString("ads.backend", c.setting);
        stored.setString("ads.unit.rewarded", "ca-unit-r");
        AdService& ads = world.addService<AdService>(configWith("local", "config-i"));
        EXPECT_EQ(ads.backendName(), c.chosen);
        // Compared with a bool, so the rows with a valid choice also prove that this error is not
        // logged.
        EXPECT_EQ(log.contains("\"iklanku\" is not an advert back end", LogLevel::Error),
                  c.complains);
        // Three sources of a unit: the stored setting, then the config where no setting exists,
        // then empty where neither names one.
        EXPECT_EQ(ads.unitId(AdFormat::Rewarded), "ca-unit-r");
        EXPECT_EQ(ads.unitId(AdFormat::Interstitial), "config-i");
        EXPECT_EQ(ads.unitId(AdFormat::Banner), "");
    }
}

}  // namespace
}  // namespace samerti::test
