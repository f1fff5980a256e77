/*
 * Keeps one banner, one interstitial and one rewarded advert in shared pointers and shows them on
 * request. Loading starts once the advert layer has initialised; full-screen adverts then arrive
 * through callbacks, which store them and attach their handlers. Those handlers drive the rest:
 * opening freezes the game, closing thaws it, and both closing and failing settle the pending
 * callbacks and lead to a reload. Callbacks hold a Ref and test it first, because the component
 * may be gone by the time they run.
 */
#include "game/ads/ads.h"

#include "engine/ads/AdService.h"
#include "engine/app/App.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

// ShowInterstitialAd and ShowRewardedAd, which take a callback, are not registered here, so they
// cannot be called by these names from data.
void ads::reflect(TypeBuilder<ads>& t) {
    t.method("ShowBannerAd", &ads::ShowBannerAd)
        .method("HideBannerAd", &ads::HideBannerAd)
        .method("RequestBannerAd", &ads::RequestBannerAd)
        .method("DestroyBannerAd", &ads::DestroyBannerAd)
        .method("LoadInterstitialAd", &ads::LoadInterstitialAd)
        .method("LoadRewardedAd", &ads::LoadRewardedAd)
        .method("buatiklanlangsung", &ads::buatiklanlangsung)
        .method("buatreward", &ads::buatreward)
        .method("buatinterestial", &ads::buatinterestial)
        .method("buatbanner", &ads::buatbanner);
}

AdService* ads::service() const { return world().tryService<AdService>(); }

// A world without an App counts as offline, which holds back the reloads that depend on this
// check.
bool ads::internetReachable() const {
    App* app = world().tryService<App>();
    return app && app->internetReachability() != Reachability::NotReachable;
}

// Freezing sets the time scale to 0 and thawing sets it to 1. A world without Audio still has its
// time stopped.
void ads::freeze(bool frozen) {
    if (Audio* audio = world().tryService<Audio>()) audio->setPaused(frozen);
    world().time().setTimeScale(frozen ? 0 : 1);
}

// ---- Start and end ---------------------------------------------------------------------------

void ads::onStart() {
    // A service of another world (tests run several at once) is no rival.
    if (Instance && Instance.get() != this && &Instance->world() == &world()) {
        // Returning before startRoutine keeps the duplicate from loading adverts. They are held
        // per instance, so its onDestroy leaves those of the survivor alone.
        world().destroy(object());
        return;
    }
    Instance = this;
    world().keepAcrossLoads(object());
    startRoutine("initialise", initialise());
}

Routine ads::initialise() {
    co_await seconds(0.1f);
    // Without an AdService the routine ends here and no advert is requested.
    AdService* adService = service();
    if (!adService) co_return;
    // The engine's advert layer delivers every event on the main thread, between frames.
    adService->initialize([self = Ref<ads>(this)](const AdInitStatus&) {
        if (self) self->buatiklanlangsung();
    });
}

void ads::onDestroy() {
    DestroyBannerAd();
    if (interstitialAd) {
        interstitialAd->destroy();
        interstitialAd.reset();
    }
}

// ---- Loading what is missing -----------------------------------------------------------------

void ads::buatiklanlangsung() {
    // The two full-screen pointers are filled when a load succeeds, so an advert still loading
    // counts as missing, and a failed load can be retried by calling this again. bannerView is set
    // on creation, whatever becomes of its load.
    if (!rewardedAd) LoadRewardedAd();
    if (!interstitialAd) LoadInterstitialAd();
    if (!bannerView) RequestBannerAd();
}

// LoadRewardedAd drops an advert already held, so the check is what keeps a ready one through
// repeated calls.
void ads::buatreward() {
    if (!rewardedAd) LoadRewardedAd();
}

void ads::buatinterestial() {
    if (!interstitialAd) LoadInterstitialAd();
}

void ads::buatbanner() {
    if (!bannerView) RequestBannerAd();
}

// ---- Banner ----------------------------------------------------------------------------------

void ads::RequestBannerAd() {
    // The old banner goes first, even when no service is found below, so bannerView is then empty.
    DestroyBannerAd();
    AdService* adService = service();
    if (!adService) return;
    bannerView = adService->createBanner(adService->unitId(AdFormat::Banner),
                                         AdSize::standardBanner(), AdPosition::Top);
    bannerView->load(AdRequest{});
}

void ads::ShowBannerAd() {
    // This tests that a banner exists, not that its content has arrived.
    if (!bannerView) {
        Log::warning("Banner ad is not loaded or already destroyed.");
        return;
    }
    Log::info("Showing banner ad");
    bannerView->show();
}

void ads::HideBannerAd() {
    if (!bannerView) {
        Log::warning("Banner ad is not loaded or already destroyed.");
        return;
    }
    Log::info("Hiding banner ad");
    bannerView->hide();
}

void ads::DestroyBannerAd() {
    if (!bannerView) return;
    bannerView->destroy();
    // Emptying the pointer makes a second call do nothing and lets buatbanner create a new banner.
    bannerView.reset();
}

// ---- Interstitial ----------------------------------------------------------------------------

void ads::LoadInterstitialAd() {
    // From here until the new advert arrives nothing is held, and a ShowInterstitialAd in that
    // time runs its continuation at once.
    if (interstitialAd) {
        Log::info("buat intersial");
        interstitialAd->destroy();
        interstitialAd.reset();
    }
    AdService* adService = service();
    if (!adService) return;
    adService->loadInterstitial(
        adService->unitId(AdFormat::Interstitial), AdRequest{},
        [self = Ref<ads>(this)](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
            // A failed load leaves the pointer empty and is not retried here; the next
            // ShowInterstitialAd or buatinterestial asks again.
            if (!self || !ad || error) return;
            self->interstitialAd = std::move(ad);
            self->attachInterstitialHandlers(*self->interstitialAd);
        });
}

void ads::attachInterstitialHandlers(InterstitialAd& ad) {
    // The advert is shared and may outlive this component, so the handlers capture a Ref instead
    // of a bare pointer.
    Ref<ads> self(this);
    ad.onOpened = [self] {
        if (self) self->freeze(true);
    };
    ad.onClosed = [self] {
        if (!self) return;
        // Time and sound return before the continuations run, so these act on a running game.
        self->freeze(false);
        self->interstitialGone();
    };
    ad.onFailedToShow = [self](const AdError&) {
        if (self) self->interstitialGone();
    };
}

void ads::interstitialGone() {
    // The flag and both callback stores are cleared before anything runs, because a continuation
    // may call ShowInterstitialAd again and must not add to a list being walked. If A is on screen
    // when B and C ask, toRun holds A, B, C.
    interstitialShowing_ = false;
    std::vector<std::function<void()>> toRun;
    if (currentInterstitialCallback) toRun.push_back(std::move(currentInterstitialCallback));
    currentInterstitialCallback = nullptr;
    for (auto& waiting : waitingInterstitialCallbacks_) toRun.push_back(std::move(waiting));
    waitingInterstitialCallbacks_.clear();
    for (auto& run : toRun)
        if (run) run();
    // Offline, the advert just shown stays in interstitialAd, and the next request asks its
    // canShow().
    if (internetReachable()) LoadInterstitialAd();
}

void ads::ShowInterstitialAd(std::function<void()> onAdClosed) {
    if (interstitialShowing_) {
        waitingInterstitialCallbacks_.push_back(std::move(onAdClosed));
        return;
    }
    if (interstitialAd && interstitialAd->canShow()) {
        currentInterstitialCallback = std::move(onAdClosed);
        // The callback and the flag are set before show(), so a failure reported from inside that
        // call finds both and clears them.
        interstitialShowing_ = true;
        interstitialAd->show();
        return;
    }
    // With nothing ready the caller continues at once; the load below serves a later request.
    if (onAdClosed) onAdClosed();
    if (internetReachable()) LoadInterstitialAd();
}

// ---- Rewarded --------------------------------------------------------------------------------

void ads::LoadRewardedAd() {
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
    AdService* adService = service();
    if (!adService) return;
    adService->loadRewarded(
        adService->unitId(AdFormat::Rewarded), AdRequest{},
        [self = Ref<ads>(this)](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
            // Same rule as for the interstitial: a failure leaves rewardedAd empty until something
            // asks for a load again.
            if (!self || !ad || error) return;
            self->rewardedAd = std::move(ad);
            self->attachRewardedHandlers(*self->rewardedAd);
        });
}

void ads::attachRewardedHandlers(RewardedAd& ad) {
    Ref<ads> self(this);
    ad.onOpened = [self] {
        if (self) self->freeze(true);
    };
    ad.onClosed = [self] {
        if (!self) return;
        self->freeze(false);
        // Dropping the unused callback keeps a later advert from paying out this request.
        self->currentSpecificRewardCallback = nullptr;
        self->LoadRewardedAd();
    };
    ad.onFailedToShow = [self](const AdError&) {
        if (!self) return;
        self->currentSpecificRewardCallback = nullptr;
        self->LoadRewardedAd();
    };
}

void ads::ShowRewardedAd(std::function<void(const AdReward&)> onUserEarnedSpecificReward) {
    if (rewardedAd && rewardedAd->canShow()) {
        currentSpecificRewardCallback = std::move(onUserEarnedSpecificReward);
        rewardedAd->show([self = Ref<ads>(this)](const AdReward& reward) {
            if (!self || !self->currentSpecificRewardCallback) return;
            // The callback is taken out before it runs, so a second grant from the same showing
            // finds none. A moved-from std::function has no specified content, hence the explicit
            // nullptr.
            auto callback = std::move(self->currentSpecificRewardCallback);
            self->currentSpecificRewardCallback = nullptr;
            callback(reward);
        });
        return;
    }
    currentSpecificRewardCallback = nullptr;
    if (internetReachable()) LoadRewardedAd();
}

}  // namespace samerti
