/*
 * Hands an advert's showing and destruction to the hub, which it holds only weakly.
 */
#include "engine/ads/FullScreenAd.h"

#include "engine/ads/AdHub.h"

namespace samerti {

FullScreenAd::FullScreenAd(AdFormat format, std::string unitId, std::weak_ptr<detail::AdHub> hub)
    : format_(format), unitId_(std::move(unitId)), hub_(std::move(hub)) {}

FullScreenAd::~FullScreenAd() {
    if (auto hub = hub_.lock()) hub->destroy(*this);
}

bool FullScreenAd::canShow() const {
    const auto hub = hub_.lock();
    return hub && !destroyed_ && stage_ == Stage::Ready && !hub->screenTaken();
}

// With no hub left to do the work, the advert marks itself destroyed.
void FullScreenAd::destroy() {
    if (auto hub = hub_.lock()) hub->destroy(*this);
    else destroyed_ = true;
}

// Once the hub is gone this does nothing, and onEarned is dropped uncalled.
void FullScreenAd::present(std::function<void(const AdReward&)> onEarned) {
    if (auto hub = hub_.lock()) hub->present(*this, std::move(onEarned));
}

}  // namespace samerti
