/*
 * Turns banner calls into back end calls through a weak hub pointer; once the hub is gone, they
 * change at most the banner's own flags.
 */
#include "engine/ads/BannerView.h"

#include "engine/ads/AdHub.h"

namespace samerti {

BannerView::~BannerView() { destroy(); }

void BannerView::load(const AdRequest& request) {
    auto hub = hub_.lock();
    if (!hub) return;
    if (destroyed_) {
        // Queued without the destroyed_ test that the service's banner reports make, so this
        // failure still reaches the handler.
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
    // Set before the back end is called; the destructor's own destroy() then returns early.
    destroyed_ = true;
    loaded_ = false;
    if (auto hub = hub_.lock()) hub->backend->destroyBanner(*this);
}

}  // namespace samerti
