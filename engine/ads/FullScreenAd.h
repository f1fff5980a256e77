#pragma once
// Full-screen adverts: InterstitialAd and RewardedAd, loaded through AdService and shown once.
//
//   Asking       canShow, format, unitId, destroyed
//   Showing      InterstitialAd::show(), RewardedAd::show(onEarned)
//   Events       onOpened, onClosed, onFailedToShow, onImpression, onClicked, onPaid
//   Ending       destroy
//
// A loaded advert shows at most once. After show() exactly one of these happens:
//   opened, then impression, paid, clicked (each at most once, only while open), for a
//   rewarded advert the reward (at most once), and finally closed;
//   or failed to show, alone (the back end could not show it, it was shown before, it was
//   destroyed, or another full-screen advert covers the screen).
// An advert whose service is gone can neither show nor report anything.
// Every event runs on the main thread in the advert service's frame step (step 5), never inside
// show() itself, so a handler may load the next advert or switch scenes. Handlers set after
// show() but before the event is delivered still get it.
//
// The game freezes itself while an advert is open (time scale 0): the advert counts real time.

#include <functional>
#include <memory>
#include <string>

#include "engine/ads/AdTypes.h"

namespace samerti {

namespace detail {
struct AdHub;
}

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd();  // like destroy(): an advert let go of leaves the screen
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    // Loaded, not yet shown, not destroyed, its service alive and no other advert on screen.
    [[nodiscard]] bool canShow() const;
    [[nodiscard]] AdFormat format() const { return format_; }
    [[nodiscard]] const std::string& unitId() const { return unitId_; }
    [[nodiscard]] bool destroyed() const { return destroyed_; }
    // Between opened and closed (the card covers the screen).
    [[nodiscard]] bool isOpen() const { return stage_ == Stage::Open; }

    // Gives the advert up: events not yet delivered are dropped, a card on screen is taken away
    // without a closed event, and it can no longer be shown. Safe to call twice.
    void destroy();

    std::function<void()> onOpened;  // the advert covers the screen
    std::function<void()> onClosed;  // the player closed it; the game may resume
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void(const AdValue&)> onPaid;

protected:
    FullScreenAd(AdFormat format, std::string unitId, std::weak_ptr<detail::AdHub> hub);
    void present(std::function<void(const AdReward&)> onEarned);

private:
    friend class AdService;
    friend struct detail::AdHub;
    enum class Stage { Ready, Showing, Open, Done };

    AdFormat format_;
    std::string unitId_;
    std::weak_ptr<detail::AdHub> hub_;
    Stage stage_ = Stage::Ready;
    bool destroyed_ = false;
    bool impressed_ = false;
    bool clicked_ = false;
    bool paid_ = false;
    bool rewarded_ = false;
    std::function<void(const AdReward&)> onEarned_;
};

class InterstitialAd : public FullScreenAd {
public:
    // Shows the advert; see the event order above.
    void show() { present(nullptr); }

private:
    friend struct detail::AdHub;
    InterstitialAd(std::string unitId, std::weak_ptr<detail::AdHub> hub)
        : FullScreenAd(AdFormat::Interstitial, std::move(unitId), std::move(hub)) {}
};

class RewardedAd : public FullScreenAd {
public:
    // Shows the advert; `onEarned` runs once, with reward(), if the player stays until the
    // advert grants it (before closed), and never if it is closed early or fails to show.
    void show(std::function<void(const AdReward&)> onEarned) { present(std::move(onEarned)); }
    // What it grants, as the back end stated when it loaded.
    [[nodiscard]] const AdReward& reward() const { return reward_; }

private:
    friend struct detail::AdHub;
    RewardedAd(std::string unitId, std::weak_ptr<detail::AdHub> hub, AdReward reward)
        : FullScreenAd(AdFormat::Rewarded, std::move(unitId), std::move(hub)),
          reward_(std::move(reward)) {}
    AdReward reward_;
};

}  // namespace samerti
