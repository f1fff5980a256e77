#pragma once
// AdBackend: what serves the adverts behind AdService. Three exist: "local" (cards drawn with our
// UI, LocalAdBackend.h), "none" (every load fails, NoneAdBackend.h) and "scripted" (tests,
// ScriptedAdBackend.h).
//
// The service calls a back end on the main thread. A back end answers through the reporting
// calls of its AdService (completeInitialize, completeLoad, report..., reportBanner), which it
// may make from any thread and at any time: they queue, and the service delivers them to the
// game in its frame step. A back end never calls the game's handlers itself.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ads/AdTypes.h"

namespace samerti {

class AdService;
class BannerView;
class FullScreenAd;

// One load of a full-screen advert, answered with AdService::completeLoad(id, ...).
struct AdLoadOrder {
    std::uint64_t id = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    AdRequest request;
};

class AdBackend {
public:
    virtual ~AdBackend() = default;

    [[nodiscard]] virtual std::string_view name() const = 0;

    // Called once by the service that owns the back end, before anything else.
    virtual void attach(AdService& service) { service_ = &service; }
    // Starts initialising; answer with completeInitialize.
    virtual void initialize() = 0;
    // Starts a load; answer with completeLoad(order.id, ...) exactly once.
    virtual void load(const AdLoadOrder& order) = 0;
    // Puts a loaded advert on screen; report its events (opened ... closed, or failed to show).
    virtual void present(FullScreenAd& ad) = 0;
    // The advert was destroyed while presented: take it off the screen, report nothing more.
    virtual void withdraw(FullScreenAd& ad) {}

    // Banners: load answers with reportBannerLoaded or reportBannerFailed; the rest only draw.
    virtual void loadBanner(BannerView& banner, const AdRequest& request) = 0;
    virtual void showBanner(BannerView& banner) {}
    virtual void hideBanner(BannerView& banner) {}
    virtual void destroyBanner(BannerView& banner) {}

    // Once a frame, in the service's frame step, with the real (unscaled) length of the frame.
    virtual void advance(float realSeconds) {}

protected:
    [[nodiscard]] AdService& service() const { return *service_; }

private:
    AdService* service_ = nullptr;
};

}  // namespace samerti
