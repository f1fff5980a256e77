#include "engine/ads/AdService.h"

#include <map>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace samerti {

std::string_view adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    }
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

// "none": the game runs without adverts; every load says so.
class NoneAdBackend : public AdBackend {
public:
    [[nodiscard]] std::string_view name() const override { return "none"; }
    void initialize() override {
        service().completeInitialize(
            {false, "none", "adverts are switched off (ads.backend none)"});
    }
    void load(const AdLoadOrder& order) override {
        service().completeLoad(order.id, off(order.format));
    }
    void present(FullScreenAd& ad) override { service().reportFailedToShow(ad, off(ad.format())); }
    void loadBanner(BannerView& banner, const AdRequest&) override {
        service().reportBannerFailed(banner, off(AdFormat::Banner));
    }

private:
    static AdError off(AdFormat format) {
        return {AdErrorCode::Disabled, "no " + std::string(adFormatName(format)) +
                                           " advert: adverts are switched off (ads.backend none)"};
    }
};

std::unique_ptr<AdBackend> makeBackend(World& world, const AdServiceConfig& config) {
    std::string name = config.backend;
    if (const Settings* settings = world.tryService<Settings>();
        settings && settings->has("ads.backend"))
        name = settings->getString("ads.backend", config.backend);
    if (name == "local") return std::make_unique<LocalAdBackend>(world, config.local);
    if (name != "none")
        Log::error("ads.backend \"" + name +
                   "\" is not an advert back end (local, none); the game runs without adverts");
    return std::make_unique<NoneAdBackend>();
}

}  // namespace

struct detail::AdHub {
    using Task = std::function<void()>;
    using AnyLoaded = std::variant<AdLoaded<InterstitialAd>, AdLoaded<RewardedAd>>;
    struct PendingLoad {
        std::string unitId;
        AnyLoaded done;
    };

    AdHub(World& w, std::unique_ptr<AdBackend> b, AdServiceConfig c)
        : world(w), backend(std::move(b)), config(std::move(c)) {}

    World& world;
    std::unique_ptr<AdBackend> backend;
    AdServiceConfig config;

    std::mutex queueMutex;
    std::vector<Task> queue;  // reports waiting for the frame step

    std::optional<AdInitStatus> status;
    bool initializing = false;
    std::vector<std::function<void(const AdInitStatus&)>> initWaiters;
    std::uint64_t lastOrder = 0;
    std::map<std::uint64_t, PendingLoad> loads;
    std::weak_ptr<FullScreenAd> onScreen;

    void post(Task task) {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(task));
    }

    void deliver() {
        for (;;) {
            std::vector<Task> batch;
            {
                std::lock_guard lock(queueMutex);
                batch.swap(queue);
            }
            if (batch.empty()) return;
            for (Task& task : batch) task();
        }
    }

    [[nodiscard]] bool screenTaken() const { return !onScreen.expired(); }

    void ignored(const FullScreenAd& ad, std::string_view event) const {
        Log::warning("adverts: the " + std::string(backend->name()) + " back end reported " +
                     std::string(event) + " out of turn for an advert (" +
                     std::string(adFormatName(ad.format())) + "); ignored");
    }

    // -- Full-screen adverts (main thread) --

    template <class Ad>
    void load(std::string unitId, AdRequest request, AdLoaded<Ad> done, AdFormat format) {
        const std::uint64_t id = ++lastOrder;
        loads.emplace(id, PendingLoad{unitId, AnyLoaded(std::move(done))});
        backend->load({id, format, std::move(unitId), std::move(request)});
    }

    void loaded(std::uint64_t id, std::optional<AdError> error, AdReward reward,
                const std::shared_ptr<AdHub>& self) {
        auto it = loads.find(id);
        if (it == loads.end()) {
            Log::warning("adverts: the " + std::string(backend->name()) +
                         " back end answered a load twice; ignored");
            return;
        }
        PendingLoad pending = std::move(it->second);
        loads.erase(it);
        if (auto* done = std::get_if<AdLoaded<InterstitialAd>>(&pending.done)) {
            if (error) return (*done)(nullptr, std::move(error));
            (*done)(std::shared_ptr<InterstitialAd>(new InterstitialAd(pending.unitId, self)),
                    std::nullopt);
        } else {
            auto& rewarded = std::get<AdLoaded<RewardedAd>>(pending.done);
            if (error) return rewarded(nullptr, std::move(error));
            rewarded(std::shared_ptr<RewardedAd>(new RewardedAd(pending.unitId, self, reward)),
                     std::nullopt);
        }
    }

    void present(FullScreenAd& ad, std::function<void(const AdReward&)> onEarned) {
        std::optional<AdError> refused;
        if (ad.destroyed_)
            refused = AdError{AdErrorCode::Destroyed, "the advert was destroyed"};
        else if (ad.stage_ != FullScreenAd::Stage::Ready)
            refused = AdError{AdErrorCode::AlreadyShown, "the advert was shown already"};
        else if (screenTaken())
            refused = AdError{AdErrorCode::AnotherOnScreen, "another advert covers the screen"};
        if (refused) {
            // Not through the stage machine: this show never began.
            post([weak = ad.weak_from_this(), error = std::move(*refused)] {
                auto target = weak.lock();
                if (!target || target->destroyed_ || !target->onFailedToShow) return;
                auto handler = target->onFailedToShow;
                handler(error);
            });
            return;
        }
        ad.stage_ = FullScreenAd::Stage::Showing;
        ad.onEarned_ = std::move(onEarned);
        onScreen = ad.weak_from_this();
        backend->present(ad);
    }

    void destroy(FullScreenAd& ad) {
        if (ad.destroyed_) return;
        ad.destroyed_ = true;
        const bool shown =
            ad.stage_ == FullScreenAd::Stage::Showing || ad.stage_ == FullScreenAd::Stage::Open;
        ad.stage_ = FullScreenAd::Stage::Done;
        ad.onEarned_ = nullptr;
        if (shown) {
            onScreen.reset();
            backend->withdraw(ad);
        }
    }

    // Runs one reported event against the advert's stage; the event order of FullScreenAd.h.
    void event(FullScreenAd& ad, AdService::AdEvent kind) {
        using Stage = FullScreenAd::Stage;
        using E = AdService::AdEvent;
        if (ad.destroyed_) return;
        auto once = [&](bool& flag, const std::function<void()>& handler, std::string_view name) {
            if (ad.stage_ != Stage::Open || flag) return ignored(ad, name);
            flag = true;
            if (auto h = handler) h();
        };
        switch (kind) {
        case E::Opened:
            if (ad.stage_ != Stage::Showing) return ignored(ad, "opened");
            ad.stage_ = Stage::Open;
            if (auto h = ad.onOpened) h();
            return;
        case E::Impression: return once(ad.impressed_, ad.onImpression, "an impression");
        case E::Clicked: return once(ad.clicked_, ad.onClicked, "a click");
        case E::Rewarded: {
            if (ad.stage_ != Stage::Open || ad.rewarded_ || ad.format_ != AdFormat::Rewarded)
                return ignored(ad, "a reward");
            ad.rewarded_ = true;
            auto earned = std::exchange(ad.onEarned_, nullptr);
            if (earned) earned(static_cast<RewardedAd&>(ad).reward());
            return;
        }
        case E::Closed:
            if (ad.stage_ != Stage::Open) return ignored(ad, "closed");
            finish(ad);
            if (auto h = ad.onClosed) h();
            return;
        }
    }

    void failedToShow(FullScreenAd& ad, const AdError& error) {
        if (ad.destroyed_) return;
        if (ad.stage_ != FullScreenAd::Stage::Showing) return ignored(ad, "failed to show");
        finish(ad);
        if (auto h = ad.onFailedToShow) h(error);
    }

    void paid(FullScreenAd& ad, const AdValue& value) {
        if (ad.destroyed_) return;
        if (ad.stage_ != FullScreenAd::Stage::Open || ad.paid_) return ignored(ad, "paid");
        ad.paid_ = true;
        if (auto h = ad.onPaid) h(value);
    }

    void finish(FullScreenAd& ad) {
        ad.stage_ = FullScreenAd::Stage::Done;
        ad.onEarned_ = nullptr;
        if (onScreen.lock().get() == &ad) onScreen.reset();
    }

    // Queues `run` against the advert, if it still exists when the frame step comes.
    template <class Target, class Run>
    void later(Target& target, Run run) {
        post([weak = std::weak_ptr<Target>(
                  std::static_pointer_cast<Target>(target.shared_from_this())),
              run = std::move(run)] {
            if (auto alive = weak.lock()) run(*alive);
        });
    }
};

// -- FullScreenAd -----------------------------------------------------------------------------

FullScreenAd::FullScreenAd(AdFormat format, std::string unitId, std::weak_ptr<detail::AdHub> hub)
    : format_(format), unitId_(std::move(unitId)), hub_(std::move(hub)) {}

FullScreenAd::~FullScreenAd() {
    if (auto hub = hub_.lock()) hub->destroy(*this);
}

bool FullScreenAd::canShow() const {
    const auto hub = hub_.lock();
    return hub && !destroyed_ && stage_ == Stage::Ready && !hub->screenTaken();
}

void FullScreenAd::destroy() {
    if (auto hub = hub_.lock())
        hub->destroy(*this);
    else
        destroyed_ = true;
}

void FullScreenAd::present(std::function<void(const AdReward&)> onEarned) {
    if (auto hub = hub_.lock()) hub->present(*this, std::move(onEarned));
}

// -- BannerView -------------------------------------------------------------------------------

BannerView::~BannerView() { destroy(); }

void BannerView::load(const AdRequest& request) {
    auto hub = hub_.lock();
    if (!hub) return;
    if (destroyed_) {
        hub->later(*this, [](BannerView& b) {
            if (auto h = b.onLoadFailed) h({AdErrorCode::Destroyed, "the banner was destroyed"});
        });
        return;
    }
    hub->backend->loadBanner(*this, request);
}

void BannerView::show() {
    if (destroyed_ || visible_) return;
    visible_ = true;
    if (auto hub = hub_.lock()) hub->backend->showBanner(*this);
}

void BannerView::hide() {
    if (destroyed_ || !visible_) return;
    visible_ = false;
    if (auto hub = hub_.lock()) hub->backend->hideBanner(*this);
}

void BannerView::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    if (auto hub = hub_.lock()) hub->backend->destroyBanner(*this);
}

// -- AdService --------------------------------------------------------------------------------

AdService::AdService(World& world, AdServiceConfig config)
    : AdService(world, makeBackend(world, config), config) {}

AdService::AdService(World& world, std::unique_ptr<AdBackend> backend, AdServiceConfig config)
    : world_(world),
      hub_(std::make_shared<detail::AdHub>(world, std::move(backend), std::move(config))) {
    hub_->backend->attach(*this);
}

AdService::~AdService() = default;

void AdService::initialize(std::function<void(const AdInitStatus&)> onComplete) {
    if (hub_->status) {
        hub_->post([status = *hub_->status, onComplete = std::move(onComplete)] {
            if (onComplete) onComplete(status);
        });
        return;
    }
    hub_->initWaiters.push_back(std::move(onComplete));
    if (std::exchange(hub_->initializing, true)) return;
    hub_->backend->initialize();
}

bool AdService::initialized() const { return hub_->status.has_value(); }

std::string_view AdService::backendName() const { return hub_->backend->name(); }

AdBackend& AdService::backend() const { return *hub_->backend; }

std::string AdService::unitId(AdFormat format) const {
    const AdServiceConfig& c = hub_->config;
    const std::string& fallback = format == AdFormat::Banner         ? c.bannerUnit
                                  : format == AdFormat::Interstitial ? c.interstitialUnit
                                                                     : c.rewardedUnit;
    const Settings* settings = world_.tryService<Settings>();
    if (!settings) return fallback;
    return settings->getString("ads.unit." + std::string(adFormatName(format)), fallback);
}

std::shared_ptr<BannerView> AdService::createBanner(std::string unitId, AdSize size,
                                                    AdPosition position) {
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
        hub->status = status;
        Log::info("adverts: " + status.description);
        for (auto& waiter : std::exchange(hub->initWaiters, {}))
            if (waiter) waiter(status);
    });
}

void AdService::completeLoad(std::uint64_t orderId, std::optional<AdError> error,
                             AdReward reward) {
    hub_->post([hub = hub_.get(), self = std::weak_ptr<detail::AdHub>(hub_), orderId,
                error = std::move(error), reward = std::move(reward)] {
        hub->loaded(orderId, error, reward, self.lock());
    });
}

void AdService::report(FullScreenAd& ad, AdEvent event) {
    hub_->later(ad, [hub = hub_.get(), event](FullScreenAd& a) { hub->event(a, event); });
}

void AdService::reportFailedToShow(FullScreenAd& ad, AdError error) {
    hub_->later(ad, [hub = hub_.get(), error = std::move(error)](FullScreenAd& a) {
        hub->failedToShow(a, error);
    });
}

void AdService::reportPaid(FullScreenAd& ad, AdValue value) {
    hub_->later(ad, [hub = hub_.get(), value = std::move(value)](FullScreenAd& a) {
        hub->paid(a, value);
    });
}

void AdService::reportBannerLoaded(BannerView& banner) {
    hub_->later(banner, [](BannerView& b) {
        if (b.destroyed_) return;
        b.loaded_ = true;
        if (auto h = b.onLoaded) h();
    });
}

void AdService::reportBannerFailed(BannerView& banner, AdError error) {
    hub_->later(banner, [error = std::move(error)](BannerView& b) {
        if (b.destroyed_) return;
        b.loaded_ = false;
        if (auto h = b.onLoadFailed) h(error);
    });
}

void AdService::reportBanner(BannerView& banner, BannerEvent event) {
    hub_->later(banner, [event](BannerView& b) {
        if (b.destroyed_) return;
        const std::function<void()>& handler = event == BannerEvent::Opened   ? b.onOpened
                                               : event == BannerEvent::Closed ? b.onClosed
                                               : event == BannerEvent::Impression
                                                   ? b.onImpression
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
    hub_->backend->advance(world_.time().unscaledDeltaTime());
    hub_->deliver();
}

}  // namespace samerti
