/*
 * Chooses an advert back end, passes game calls to it through a shared hub, and turns its answers
 * into queued jobs. The complete and report methods call no handler themselves: each hands the hub
 * a job, and advance() has the hub deliver them after the back end has moved on. Without advance()
 * no callback is reached. Banners and adverts work through the same hub, which also keeps the
 * configuration, the initialisation status and the callers waiting for it.
 */
#include "engine/ads/AdService.h"

#include <map>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ads/AdHub.h"
#include "engine/ads/LocalAdBackend.h"
#include "engine/ads/NoneAdBackend.h"
#include "engine/ads/ScriptedAdBackend.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace samerti {

// The names double as the last part of the settings keys that unitId() builds, so changing one
// changes which key is read.
std::string_view adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers
    // that check for it can warn about a format left out.
    return "?";
}

std::string_view adErrorCodeName(AdErrorCode code) {
    switch (code) {
    case AdErrorCode::Disabled: return "disabled";
    case AdErrorCode::NoFill: return "no fill";
    case AdErrorCode::AlreadyShown: return "already shown";
    case AdErrorCode::Destroyed: return "destroyed";
    case AdErrorCode::AnotherOnScreen: return "another advert on screen";
    }
    return "?";
}

namespace {

// The setting wins over the config only when its key is present: config "local" with the setting
// "scripted" gives the scripted back end, and without Settings it stays local. The result is never
// null, because an unknown name ends in the none back end.
std::unique_ptr<AdBackend> makeBackend(World& world, const AdServiceConfig& config) {
    std::string name = config.backend;
    if (const Settings* settings = world.tryService<Settings>();
        settings && settings->has("ads.backend"))
        name = settings->getString("ads.backend", config.backend);
    if (name == "local") return std::make_unique<LocalAdBackend>(world, config.local);
    if (name == "scripted") return std::make_unique<ScriptedAdBackend>();
    // Asking for "none" by name is a valid choice, so it skips the error and shares the return
    // below.
    if (name != "none")
        Log::error("ads.backend \"" + name +
                   "\" is not an advert back end (local, none, scripted); the game runs without "
                   "adverts");
    return std::make_unique<NoneAdBackend>();
}

}  // namespace

// -- AdService --------------------------------------------------------------------------------

AdService::AdService(World& world, AdServiceConfig config)
    : AdService(world, makeBackend(world, config), config) {}

AdService::AdService(World& world, std::unique_ptr<AdBackend> backend, AdServiceConfig config)
    : world_(world),
      hub_(std::make_shared<detail::AdHub>(world, std::move(backend), std::move(config))) {
    // Comes after hub_ is built, so the back end is attached to a service whose hub already
    // exists.
    hub_->backend->attach(*this);
}

AdService::~AdService() = default;

// Three cases: with a status known, the answer is queued from a copy of it; while initialisation
// runs, the caller just joins the waiters; the first caller also starts the back end. An empty
// callback is accepted and skipped when its turn comes.
void AdService::initialize(std::function<void(const AdInitStatus&)> onComplete) {
    if (hub_->status) {
        hub_->post([status = *hub_->status, onComplete = std::move(onComplete)] {
            if (onComplete) onComplete(status);
        });
        return;
    }
    hub_->initWaiters.push_back(std::move(onComplete));
    // exchange returns the old flag, so only the first call gets past this line and the back end
    // is started once.
    if (std::exchange(hub_->initializing, true)) return;
    hub_->backend->initialize();
}

bool AdService::initialized() const { return hub_->status.has_value(); }

std::string_view AdService::backendName() const { return hub_->backend->name(); }

AdBackend& AdService::backend() const { return *hub_->backend; }

std::string AdService::unitId(AdFormat format) const {
    const AdServiceConfig& c = hub_->config;
    // Binds to the config's own string without copying it; a format that is neither banner nor
    // interstitial takes the rewarded unit.
    const std::string& fallback = format == AdFormat::Banner         ? c.bannerUnit
                                  : format == AdFormat::Interstitial ? c.interstitialUnit
                                                                     : c.rewardedUnit;
    const Settings* settings = world_.tryService<Settings>();
    if (!settings) return fallback;
    return settings->getString("ads.unit." + std::string(adFormatName(format)), fallback);
}

std::shared_ptr<BannerView> AdService::createBanner(std::string unitId, AdSize size,
                                                    AdPosition position) {
    // Uses new because the constructor is private and open to this class as a friend, which
    // make_shared is not. The banner stores the hub weakly, so a banner kept by the game does not
    // prolong the hub's life.
    return std::shared_ptr<BannerView>(new BannerView(std::move(unitId), size, position, hub_));
}

void AdService::loadInterstitial(std::string unitId, AdRequest request,
                                 AdLoaded<InterstitialAd> done) {
    hub_->load(std::move(unitId), std::move(request), std::move(done), AdFormat::Interstitial);
}

void AdService::loadRewarded(std::string unitId, AdRequest request, AdLoaded<RewardedAd> done) {
    hub_->load(std::move(unitId), std::move(request), std::move(done), AdFormat::Rewarded);
}

bool AdService::fullScreenOpen() const { return hub_->screenTaken(); }

void AdService::completeInitialize(AdInitStatus status) {
    hub_->post([hub = hub_.get(), status = std::move(status)] {
        // Set before the waiters run, so a waiter sees initialized() as true, and one that calls
        // initialize() again gets a queued answer instead of joining the list being emptied.
        hub->status = status;
        Log::info("adverts: " + status.description);
        // Emptying the list first means each waiter is called once, even if a back end completes
        // initialisation again.
        for (auto& waiter : std::exchange(hub->initWaiters, {}))
            if (waiter) waiter(status);
    });
}

// The order id ties the answer to the load that asked for it. The job holds the hub only by raw
// and weak pointer, so a waiting job does not keep it alive, and the weak one is locked at
// delivery.
void AdService::completeLoad(std::uint64_t orderId, std::optional<AdError> error, AdReward reward) {
    hub_->post([hub = hub_.get(), self = std::weak_ptr<detail::AdHub>(hub_), orderId,
                error = std::move(error),
                reward = std::move(reward)] { hub->loaded(orderId, error, reward, self.lock()); });
}

// The hub applies the event when the job runs, so it meets the advert as it is then, not as it was
// when the back end reported.
void AdService::report(FullScreenAd& ad, AdEvent event) {
    hub_->later(ad, [hub = hub_.get(), event](FullScreenAd& a) { hub->event(a, event); });
}

void AdService::reportFailedToShow(FullScreenAd& ad, AdError error) {
    hub_->later(ad, [hub = hub_.get(), error = std::move(error)](FullScreenAd& a) {
        hub->failedToShow(a, error);
    });
}

void AdService::reportPaid(FullScreenAd& ad, AdValue value) {
    hub_->later(
        ad, [hub = hub_.get(), value = std::move(value)](FullScreenAd& a) { hub->paid(a, value); });
}

void AdService::reportBannerLoaded(BannerView& banner) {
    hub_->later(banner, [](BannerView& b) {
        // Tested at delivery because the banner may have been destroyed after the report was
        // queued.
        if (b.destroyed_) return;
        b.loaded_ = true;
        // Runs a copy, so a handler may replace or clear onLoaded without destroying the function
        // being executed. loaded_ is already true by then.
        if (auto h = b.onLoaded) h();
    });
}

void AdService::reportBannerFailed(BannerView& banner, AdError error) {
    hub_->later(banner, [error = std::move(error)](BannerView& b) {
        if (b.destroyed_) return;
        // A failed load clears the flag even when an earlier load had succeeded.
        b.loaded_ = false;
        if (auto h = b.onLoadFailed) h(error);
    });
}

void AdService::reportBanner(BannerView& banner, BannerEvent event) {
    hub_->later(banner, [event](BannerView& b) {
        if (b.destroyed_) return;
        // The handler is picked at delivery, so one set after the report still counts; Clicked is
        // the remaining case.
        const std::function<void()>& handler = event == BannerEvent::Opened       ? b.onOpened
                                               : event == BannerEvent::Closed     ? b.onClosed
                                               : event == BannerEvent::Impression ? b.onImpression
                                                                                  : b.onClicked;
        if (auto h = handler) h();
    });
}

void AdService::reportBannerPaid(BannerView& banner, AdValue value) {
    hub_->later(banner, [value = std::move(value)](BannerView& b) {
        if (b.destroyed_) return;
        if (auto h = b.onPaid) h(value);
    });
}

void AdService::advance(float) {
    // Takes the unscaled frame time in place of the parameter, so countdowns go on at time scale
    // 0. The back end moves before delivery, so a reward it reports here arrives in this same
    // step.
    hub_->backend->advance(world_.time().unscaledDeltaTime());
    hub_->deliver();
}

}  // namespace samerti
