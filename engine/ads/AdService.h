#pragma once
// AdService: the advertising layer the game's advert component drives. It initialises a back
// end, makes banners, loads interstitial and rewarded adverts, and delivers every advert event
// on the main thread.
//
//   Setting up     AdService(world, config), initialize, initialized, backendName, unitId
//   Banners        createBanner (see BannerView.h)
//   Full screen    loadInterstitial, loadRewarded, fullScreenOpen (see FullScreenAd.h)
//   Back ends      completeInitialize, completeLoad, report..., reportBanner... (AdBackend.h)
//
// Back end: the setting "ads.backend" ("local", "none", "scripted": every load succeeds and every
// show completes; tests hand over a scripted one of their own) when the world has Settings, else AdServiceConfig::backend. An unknown name is
// reported once and serves nothing ("none"). Unit identifiers come from the settings
// "ads.unit.banner", "ads.unit.interstitial" and "ads.unit.rewarded", else from the config;
// they are account configuration and belong in neither code nor log.
//
// Events: back ends report from wherever they are; the service queues the reports and, in its
// frame step (step 5, advance), delivers them in the order they came on the main thread:
// initialisation and load completions, banner and full-screen events. A handler that causes new
// reports sees them delivered in the same step. Nothing is ever delivered inside a call the game
// makes. Delivery does not depend on the time scale: adverts run while the game is frozen.
// This is the only way events arrive; there is no mode to switch on or off.
//
// Loads may be asked for before initialisation completes; the back end answers them in turn.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ads/AdBackend.h"
#include "engine/ads/AdTypes.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/FullScreenAd.h"
#include "engine/ads/LocalAdBackend.h"
#include "engine/core/Service.h"

namespace samerti {

class World;

struct AdServiceConfig {
    std::string backend = "local";  // unless the setting "ads.backend" says otherwise
    std::string bannerUnit;         // unless "ads.unit.banner" is set
    std::string interstitialUnit;   // unless "ads.unit.interstitial" is set
    std::string rewardedUnit;       // unless "ads.unit.rewarded" is set
    LocalAdConfig local;
};

// A load's answer: the advert, or why none came (exactly one of the two is set).
template <class Ad>
using AdLoaded = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class AdService : public Service {
public:
    explicit AdService(World& world, AdServiceConfig config = {});
    // Serves through `backend` (tests hand over a ScriptedAdBackend).
    AdService(World& world, std::unique_ptr<AdBackend> backend, AdServiceConfig config = {});
    ~AdService() override;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // ---- Setting up ----------------------------------------------------------------------------

    // Initialises the back end; `onComplete` runs once with its status in a later frame step.
    // Asked again, it answers again (at once in the next step once initialised).
    void initialize(std::function<void(const AdInitStatus&)> onComplete);
    [[nodiscard]] bool initialized() const;
    [[nodiscard]] std::string_view backendName() const;
    [[nodiscard]] AdBackend& backend() const;
    // The unit identifier configured for a format; empty when none is.
    [[nodiscard]] std::string unitId(AdFormat format) const;

    // ---- Banners and full-screen adverts -------------------------------------------------------

    // A banner for `unitId`, `size` UI units, at `position`; it shows nothing until load().
    [[nodiscard]] std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size,
                                                           AdPosition position);
    // Loads an advert; `done` runs once, in a later frame step, with the advert or an error.
    void loadInterstitial(std::string unitId, AdRequest request, AdLoaded<InterstitialAd> done);
    void loadRewarded(std::string unitId, AdRequest request, AdLoaded<RewardedAd> done);
    // A full-screen advert is being shown (from show() until closed or failed to show).
    [[nodiscard]] bool fullScreenOpen() const;

    // ---- Reporting, for back ends (any thread; delivered in the frame step) --------------------

    void completeInitialize(AdInitStatus status);
    // Answers load `orderId`: success when `error` is empty; `reward` is what a rewarded advert
    // grants.
    void completeLoad(std::uint64_t orderId, std::optional<AdError> error, AdReward reward = {});
    enum class AdEvent { Opened, Impression, Clicked, Rewarded, Closed };
    void report(FullScreenAd& ad, AdEvent event);
    void reportFailedToShow(FullScreenAd& ad, AdError error);
    void reportPaid(FullScreenAd& ad, AdValue value);
    void reportBannerLoaded(BannerView& banner);
    void reportBannerFailed(BannerView& banner, AdError error);
    enum class BannerEvent { Opened, Closed, Impression, Clicked };
    void reportBanner(BannerView& banner, BannerEvent event);
    void reportBannerPaid(BannerView& banner, AdValue value);

    // ---- Frame loop (Service) ------------------------------------------------------------------

    // Advances the back end by the frame's real length and delivers every queued report.
    void advance(float seconds) override;

private:
    World& world_;
    std::shared_ptr<detail::AdHub> hub_;
};

}  // namespace samerti
