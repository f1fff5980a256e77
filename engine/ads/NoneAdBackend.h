#pragma once
// NoneAdBackend ("none"): the game runs without adverts. Initialising says adverts are switched
// off, and every load and every show fails with "disabled", naming the format.

#include <string>
#include <string_view>

#include "engine/ads/AdBackend.h"

namespace samerti {

class NoneAdBackend : public AdBackend {
public:
    [[nodiscard]] std::string_view name() const override { return "none"; }
    void initialize() override;
    void load(const AdLoadOrder& order) override;
    void present(FullScreenAd& ad) override;
    void loadBanner(BannerView& banner, const AdRequest& request) override;

private:
    [[nodiscard]] static AdError off(AdFormat format);
};

}  // namespace samerti
