#pragma once
// The small value types of the advert service: formats, requests, errors, rewards, earnings,
// banner sizes and positions, and the status initialisation reports.

#include <string>
#include <string_view>
#include <vector>

namespace samerti {

enum class AdFormat { Banner, Interstitial, Rewarded };
[[nodiscard]] std::string_view adFormatName(AdFormat format);  // "banner", "interstitial", ...

// What an advert is asked for with. Our back ends serve every request alike; the keywords reach
// the back end (the scripted one records them).
struct AdRequest {
    std::vector<std::string> keywords;
};

enum class AdErrorCode {
    Disabled,         // the back end serves no adverts (the none back end)
    NoFill,           // no advert came back for the request
    AlreadyShown,     // a full-screen advert shows once
    Destroyed,        // the advert or banner was destroyed
    AnotherOnScreen,  // a full-screen advert already covers the screen
};
[[nodiscard]] std::string_view adErrorCodeName(AdErrorCode code);  // "disabled", "no fill", ...

struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;  // one line saying what went wrong, for the log
};

// What a rewarded advert grants: a kind and an amount, as the back end states them.
struct AdReward {
    std::string type;
    double amount = 0;
};

// What an advert earned (the paid event). The local back end earns nothing: 0 micros.
struct AdValue {
    long long micros = 0;  // millionths of the currency unit
    std::string currency;  // ISO 4217 code
};

// Banner size in UI units (the canvas's reference units).
struct AdSize {
    float width = 320;
    float height = 50;
    [[nodiscard]] static constexpr AdSize standardBanner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

struct AdInitStatus {
    bool ready = false;       // adverts can be loaded
    std::string backend;      // "local", "none", "scripted"
    std::string description;  // one line for the log
};

}  // namespace samerti
