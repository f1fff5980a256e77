#pragma once
// LocalAdBackend ("local"): adverts for desktops, drawn with our own UI. It needs no network and
// no account: every load succeeds and unit identifiers are not used.
//
// A full-screen advert is a card over everything (a canvas above every other, kept across scene
// loads) that says it is an advert ("Iklan") and counts down `countdownSeconds` of real time,
// which runs while the game is frozen:
//   interstitial  the close button ("Tutup") can be used once the countdown ends;
//   rewarded      the close button can be used at any time; the reward is granted when the
//                 countdown ends, and nothing is granted if the card is closed before.
// Showing reports opened, impression and paid (0: a local card earns nothing); a click on the
// card reports clicked; the close button reports closed and takes the card away.
//
// A banner is a strip of `AdSize` UI units at the top (or bottom) centre of the screen, on a
// canvas of its own below the card's, switched on and off by show and hide. It reports an
// impression and paid (0) the first time it is seen after each load.
//
// The objects, found by name in tests: "AdCard" (the canvas) with "AdCardBody" (a button over
// the whole card), "AdCardTitle", "AdCardCountdown" (texts) and "AdCardClose" (the button, with
// its label "AdCardCloseLabel"); "AdBanner" (the canvas) with "AdBannerStrip".

#include <memory>
#include <vector>

#include "engine/ads/AdBackend.h"
#include "engine/scene/Ref.h"

namespace samerti {

class SceneObject;
class UiButton;
class UiText;
class World;

struct LocalAdConfig {
    float countdownSeconds = 5;    // real seconds, >= 0
    AdReward reward{"hadiah", 1};  // what a rewarded card grants
    int sortingOrder = 1000;       // the card's canvas; the banner's lies one below
};

class LocalAdBackend : public AdBackend {
public:
    LocalAdBackend(World& world, LocalAdConfig config);
    ~LocalAdBackend() override;

    [[nodiscard]] std::string_view name() const override { return "local"; }
    void initialize() override;
    void load(const AdLoadOrder& order) override;
    void present(FullScreenAd& ad) override;
    void withdraw(FullScreenAd& ad) override;
    void loadBanner(BannerView& banner, const AdRequest& request) override;
    void showBanner(BannerView& banner) override;
    void hideBanner(BannerView& banner) override;
    void destroyBanner(BannerView& banner) override;
    void advance(float realSeconds) override;

private:
    struct Card;
    struct Strip;
    void closeCard();
    void updateCountdown();
    Strip* stripOf(const BannerView& banner);

    World& world_;
    LocalAdConfig config_;
    std::unique_ptr<Card> card_;
    std::vector<std::unique_ptr<Strip>> strips_;
};

}  // namespace samerti
