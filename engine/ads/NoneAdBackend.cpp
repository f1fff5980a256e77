/*
 * Answers each load or show at once with a failure passed to the service, so a caller that waits
 * for a result gets one without any network or timer; `off` builds the error that all three of
 * those paths share.
 */
#include "engine/ads/NoneAdBackend.h"

#include "engine/ads/AdService.h"

namespace samerti {

void NoneAdBackend::initialize() {
    service().completeInitialize({false, "none", "adverts are switched off (ads.backend none)"});
}

void NoneAdBackend::load(const AdLoadOrder& order) {
    service().completeLoad(order.id, off(order.format));
}

void NoneAdBackend::present(FullScreenAd& ad) {
    service().reportFailedToShow(ad, off(ad.format()));
}

void NoneAdBackend::loadBanner(BannerView& banner, const AdRequest&) {
    service().reportBannerFailed(banner, off(AdFormat::Banner));
}

AdError NoneAdBackend::off(AdFormat format) {
    return {AdErrorCode::Disabled, "no " + std::string(adFormatName(format)) +
                                       " advert: adverts are switched off (ads.backend none)"};
}

}  // namespace samerti
