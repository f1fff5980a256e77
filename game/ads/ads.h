#pragma once
// ads: the game's one advert service, on the scene object named "ads" that the first scene
// carrying it creates and every later scene keeps. It keeps a banner, an interstitial and a
// rewarded advert loaded through the engine's advert layer (AdService: local cards on a
// desktop, nothing headless, the scripted back end in tests) and freezes the game (time scale
// 0, audio paused) while a full-screen advert covers it.
//
//   The service     Instance (the surviving one), bannerView, interstitialAd, rewardedAd
//   Banner          ShowBannerAd, HideBannerAd, RequestBannerAd, DestroyBannerAd
//   Interstitial    ShowInterstitialAd(onAdClosed), LoadInterstitialAd
//   Rewarded        ShowRewardedAd(onEarned), LoadRewardedAd
//   Loading         buatiklanlangsung (whatever is missing), buatreward, buatinterestial,
//                   buatbanner (one kind if missing; bindable to buttons)
//
// Start: a second service arriving with a scene while Instance lives destroys its own object
// (one in another World, as tests make them, takes over instead).
// The first waits 0.1 s, initialises the advert layer and, once it reports back, loads whatever
// is missing.
//
// Every continuation given to ShowInterstitialAd runs exactly once: when the advert has closed,
// when it failed to show, or at once when none is ready. A request made while an interstitial
// is on the screen waits for it to go and then runs after the first one's, in the order asked;
// the advert on screen is never replaced under it. Reloads after a show happen only when the
// internet is reachable (rewarded ones after a close or a failure always).
//
// Unit identifiers are account configuration: the settings "ads.unit.banner",
// "ads.unit.interstitial" and "ads.unit.rewarded" (see AdService).

#include <functional>
#include <memory>
#include <vector>

#include "engine/ads/AdTypes.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/FullScreenAd.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AdService;
template <class T>
class TypeBuilder;

class ads : public Component {
public:
    // The surviving service; reads empty until the first service starts and once it is gone.
    static inline Ref<ads> Instance;

    std::shared_ptr<BannerView> bannerView;          // the current banner, or empty
    std::shared_ptr<InterstitialAd> interstitialAd;  // the loaded interstitial, or empty
    std::shared_ptr<RewardedAd> rewardedAd;          // the loaded rewarded advert, or empty

    // -- Banner --
    void ShowBannerAd();
    void HideBannerAd();
    void RequestBannerAd();  // a new banner at the top of the screen, loaded
    void DestroyBannerAd();

    // -- Interstitial --
    // Shows the interstitial if one is ready and runs `onAdClosed` (may be empty) once it is
    // gone; runs it at once when none is ready.
    void ShowInterstitialAd(std::function<void()> onAdClosed);
    void LoadInterstitialAd();

    // -- Rewarded --
    // Shows the rewarded advert if one is ready; `onUserEarnedSpecificReward` runs only if it
    // grants its reward. Nothing is shown and nothing called when none is ready.
    void ShowRewardedAd(std::function<void(const AdReward&)> onUserEarnedSpecificReward);
    void LoadRewardedAd();

    // -- Loading what is missing --
    void buatiklanlangsung();
    void buatreward();
    void buatinterestial();
    void buatbanner();

    void onStart() override;
    void onDestroy() override;

    static void reflect(TypeBuilder<ads>& t);

private:
    Routine initialise();
    [[nodiscard]] AdService* service() const;
    [[nodiscard]] bool internetReachable() const;
    void attachInterstitialHandlers(InterstitialAd& ad);
    void attachRewardedHandlers(RewardedAd& ad);
    // The interstitial on screen is gone: its continuation, then the ones that waited for it.
    void interstitialGone();
    void freeze(bool frozen);

    std::function<void()> currentInterstitialCallback;
    std::vector<std::function<void()>> waitingInterstitialCallbacks_;
    bool interstitialShowing_ = false;  // shown, and neither closed nor failed yet
    std::function<void(const AdReward&)> currentSpecificRewardCallback;
};

// adssss: a component with no data and no behaviour (scenes carry it).
class adssss : public Component {};

}  // namespace samerti
