#pragma once
// BannerView: a strip advert at the edge of the screen, made by AdService::createBanner.
//
//   Asking     unitId, size, position, loaded, visible, destroyed
//   Using      load, show, hide, destroy
//   Events     onLoaded, onLoadFailed, onOpened, onClosed, onImpression, onClicked, onPaid
//
// A new banner is visible but draws nothing until a load succeeds; hide() and show() switch it
// off and on at any time, loaded or not. Events run on the main thread in the advert service's
// frame step (step 5). Each load ends in one onLoaded or one onLoadFailed; a later load replaces
// the advert in the strip. After destroy() the banner draws nothing, loads fail with "destroyed"
// and pending events are dropped.

#include <functional>
#include <memory>
#include <string>

#include "engine/ads/AdTypes.h"

namespace samerti {

namespace detail {
struct AdHub;
}

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    ~BannerView();  // like destroy(): a banner let go of leaves the screen
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    [[nodiscard]] const std::string& unitId() const { return unitId_; }
    [[nodiscard]] AdSize size() const { return size_; }
    [[nodiscard]] AdPosition position() const { return position_; }
    [[nodiscard]] bool loaded() const { return loaded_; }    // the last load succeeded
    [[nodiscard]] bool visible() const { return visible_; }  // not hidden (drawn once loaded)
    [[nodiscard]] bool destroyed() const { return destroyed_; }

    void load(const AdRequest& request);
    void show();
    void hide();
    void destroy();  // safe to call twice

    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onLoadFailed;
    std::function<void()> onOpened;  // the player opened what the banner advertises
    std::function<void()> onClosed;  // ... and came back
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void(const AdValue&)> onPaid;

private:
    friend class AdService;
    friend struct detail::AdHub;
    BannerView(std::string unitId, AdSize size, AdPosition position,
               std::weak_ptr<detail::AdHub> hub)
        : unitId_(std::move(unitId)), size_(size), position_(position), hub_(std::move(hub)) {}

    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    std::weak_ptr<detail::AdHub> hub_;
    bool loaded_ = false;
    bool visible_ = true;
    bool destroyed_ = false;
};

}  // namespace samerti
