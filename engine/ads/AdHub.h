/*
 * Carries an advert from load to close. A load is filed under a number and handed to the back end;
 * its answer, matched by that number, becomes an advert object or an error for the game's handler.
 * Showing an advert claims the single screen slot, and the events reported after that move it
 * through its stages, Ready, Showing, Open and Done, with those that come out of turn logged and
 * dropped. Reports wait in a locked queue until deliver() runs them; the rest of the state has no
 * lock and belongs to the main thread.
 */
#pragma once
// Private to engine/ads: what an AdService shares with the adverts and banners it made: the back
// end, the loads in flight, who holds the screen, and the queue of events delivered in the
// service's frame step. Adverts hold it weakly, so one whose service is gone does nothing.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ads/AdBackend.h"
#include "engine/ads/AdService.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/FullScreenAd.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace samerti {

struct detail::AdHub {
    using Task = std::function<void()>;
    using AnyLoaded = std::variant<AdLoaded<InterstitialAd>, AdLoaded<RewardedAd>>;
    // Keeps its own copy of the unit id, because the order sent to the back end takes the other
    // one and the advert is built from this one later.
    struct PendingLoad {
        std::string unitId;
        AnyLoaded done;
    };

    AdHub(World& w, std::unique_ptr<AdBackend> b, AdServiceConfig c)
        : world(w), backend(std::move(b)), config(std::move(c)) {}

    World& world;
    std::unique_ptr<AdBackend> backend;
    AdServiceConfig config;

    // Guards queue and nothing else.
    std::mutex queueMutex;
    std::vector<Task> queue;  // reports waiting for the frame step

    std::optional<AdInitStatus> status;
    bool initializing = false;
    std::vector<std::function<void(const AdInitStatus&)>> initWaiters;
    // Raised before use, so the first order is 1 and 0 stays the mark of an unset order.
    std::uint64_t lastOrder = 0;
    // An entry is removed when its answer arrives, which is how a second answer to the same order
    // is noticed.
    std::map<std::uint64_t, PendingLoad> loads;
    // Weak, so an advert that no longer exists cannot keep the screen taken.
    std::weak_ptr<FullScreenAd> onScreen;

    void post(Task task) {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(task));
    }

    // Takes the whole queue under the lock but runs it unlocked, so a task may call post() without
    // deadlock. It repeats until a pass finds nothing, so what a handler posts is delivered in the
    // same call; a task that kept posting would keep it from returning.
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
        // Filed before the back end hears of the order, so an answer finds its entry. The unit id
        // is copied here and moved on the next line; swapping the two would file an emptied
        // string.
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
        // Taken out of the map before the game's handler runs, because the handler may start
        // another load and change the map.
        PendingLoad pending = std::move(it->second);
        loads.erase(it);
        if (auto* done = std::get_if<AdLoaded<InterstitialAd>>(&pending.done)) {
            if (error) return (*done)(nullptr, std::move(error));
            (*done)(std::shared_ptr<InterstitialAd>(new InterstitialAd(pending.unitId, self)),
                    std::nullopt);
        } else {
            // The variant remembers which kind was asked for, so the handler gets its own advert
            // type. The reward matters only on this branch.
            auto& rewarded = std::get<AdLoaded<RewardedAd>>(pending.done);
            if (error) return rewarded(nullptr, std::move(error));
            rewarded(std::shared_ptr<RewardedAd>(new RewardedAd(pending.unitId, self, reward)),
                     std::nullopt);
        }
    }

    void present(FullScreenAd& ad, std::function<void(const AdReward&)> onEarned) {
        std::optional<AdError> refused;
        if (ad.destroyed_) refused = AdError{AdErrorCode::Destroyed, "the advert was destroyed"};
        else if (ad.stage_ != FullScreenAd::Stage::Ready)
            refused = AdError{AdErrorCode::AlreadyShown, "the advert was shown already"};
        else if (screenTaken())
            refused = AdError{AdErrorCode::AnotherOnScreen, "another advert covers the screen"};
        // A refusal goes through the queue, so the handler runs in the frame step and not inside
        // the caller's own call. The stage is left alone: an advert refused because another covers
        // the screen is still Ready and can be shown later.
        if (refused) {
            // Not through the stage machine: this show never began.
            post([weak = ad.weak_from_this(), error = std::move(*refused)] {
                auto target = weak.lock();
                if (!target || target->destroyed_ || !target->onFailedToShow) return;
                // A copy, so the handler may replace or clear onFailedToShow while it runs.
                auto handler = target->onFailedToShow;
                handler(error);
            });
            return;
        }
        // Stage, reward handler and screen slot are set before the back end is called, so whatever
        // it reports finds the advert already Showing.
        ad.stage_ = FullScreenAd::Stage::Showing;
        ad.onEarned_ = std::move(onEarned);
        onScreen = ad.weak_from_this();
        backend->present(ad);
    }

    void destroy(FullScreenAd& ad) {
        if (ad.destroyed_) return;
        ad.destroyed_ = true;
        // Read before the stage is overwritten below; only an advert that holds the screen has to
        // give it up and be withdrawn.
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
        // Reports may still be queued when the game destroys an advert, so they are dropped here
        // without a warning.
        if (ad.destroyed_) return;
        // For events that count once, and only while the advert is open. The flag is set before
        // the handler runs, so a repeat is ignored even if it comes from within the handler.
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
            // The format test also makes the cast to RewardedAd below valid. A reward must be
            // reported before the close, since finish() ends the Open stage.
            if (ad.stage_ != Stage::Open || ad.rewarded_ || ad.format_ != AdFormat::Rewarded)
                return ignored(ad, "a reward");
            ad.rewarded_ = true;
            auto earned = std::exchange(ad.onEarned_, nullptr);
            if (earned) earned(static_cast<RewardedAd&>(ad).reward());
            return;
        }
        case E::Closed:
            if (ad.stage_ != Stage::Open) return ignored(ad, "closed");
            // Comes before onClosed, so that handler can show the next advert at once and find the
            // screen free.
            finish(ad);
            if (auto h = ad.onClosed) h();
            return;
        }
    }

    void failedToShow(FullScreenAd& ad, const AdError& error) {
        if (ad.destroyed_) return;
        // Valid only between present() and the opened event; after that the advert has to end with
        // closed.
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
        // Frees the slot only if this advert holds it, so another advert's claim is left in place.
        if (onScreen.lock().get() == &ad) onScreen.reset();
    }

    // Queues `run` against the advert, if it still exists when the frame step comes.
    template <class Target, class Run>
    void later(Target& target, Run run) {
        // Holds the target weakly while the task waits, then locks it for the length of the run,
        // so a handler that drops the game's last reference cannot destroy the advert under its
        // own event.
        post([weak = std::weak_ptr<Target>(
                  std::static_pointer_cast<Target>(target.shared_from_this())),
              run = std::move(run)] {
            if (auto alive = weak.lock()) run(*alive);
        });
    }
};

}  // namespace samerti
