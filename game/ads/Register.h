#pragma once
// Registers the component types of banner, interstitial and rewarded adverts with their fields and
// operations, for scene files, event lists, clip events and delayed calls.

namespace samerti {

void registerAdsTypes();

}  // namespace samerti
