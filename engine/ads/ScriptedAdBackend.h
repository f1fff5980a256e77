#pragma once
// ScriptedAdBackend ("scripted"): the back end of tests. Loads succeed or fail as scripted,
// shows report the scripted events, and every call the service makes is recorded.
//
//     auto scripted = std::make_unique<ScriptedAdBackend>();
//     ScriptedAdBackend& ads = *scripted;
//     ads.scriptLoads(AdFormat::Interstitial, {ScriptedAdBackend::fails("tidak ada iklan")});
//     ads.scriptShows({{ScriptedAdBackend::ShowOutcome::ClosedEarly}});
//     world.addService<AdService>(std::move(scripted));
//
// Every answer is reported at once (from a worker thread with answerFromWorker), so it reaches
// the game in the next frame step of the service.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/AdBackend.h"

namespace samerti {

class ScriptedAdBackend : public AdBackend {
public:
    struct LoadOutcome {
        std::optional<AdError> error;  // empty: the load succeeds
    };
    [[nodiscard]] static LoadOutcome succeeds() { return {}; }
    [[nodiscard]] static LoadOutcome fails(std::string message,
                                           AdErrorCode code = AdErrorCode::NoFill) {
        return {AdError{code, std::move(message)}};
    }

    enum class ShowOutcome {
        Completes,    // opened, impression, paid, [click], the reward (rewarded), closed
        ClosedEarly,  // opened, impression, paid, [click], closed: no reward
        FailsToShow,  // failed to show, alone
        StaysOpen,    // opened, impression, paid, [click]; the test ends it with finishOpen
    };
    struct ShowScript {
        ShowOutcome outcome = ShowOutcome::Completes;
        bool click = false;
    };

    // What the next loads of `format` do, in order; once used up, loads succeed.
    void scriptLoads(AdFormat format, std::vector<LoadOutcome> outcomes);
    // What the next shows do, in order; once used up, shows complete.
    void scriptShows(std::vector<ShowScript> shows);

    AdInitStatus initStatus{true, "scripted", "scripted adverts ready"};
    AdReward reward{"koin", 10};    // what rewarded adverts grant
    bool answerFromWorker = false;  // report load answers from another thread

    // Ends the advert left open by StaysOpen: the reward first if `earned`, then closed.
    void finishOpen(bool earned);

    // ---- What the service asked for ------------------------------------------------------------

    struct LoadCall {
        AdFormat format;
        std::string unitId;
        AdRequest request;
    };
    [[nodiscard]] const std::vector<LoadCall>& loads() const { return loads_; }
    [[nodiscard]] int initializeCalls() const { return initializeCalls_; }
    [[nodiscard]] int presented() const { return presented_; }
    [[nodiscard]] int withdrawn() const { return withdrawn_; }
    // Banner calls in order: "load", "show", "hide", "destroy".
    [[nodiscard]] const std::vector<std::string>& bannerCalls() const { return bannerCalls_; }

    // ---- AdBackend -----------------------------------------------------------------------------

    [[nodiscard]] std::string_view name() const override { return "scripted"; }
    void initialize() override;
    void load(const AdLoadOrder& order) override;
    void present(FullScreenAd& ad) override;
    void withdraw(FullScreenAd& ad) override;
    void loadBanner(BannerView& banner, const AdRequest& request) override;
    void showBanner(BannerView& banner) override { bannerCalls_.push_back("show"); }
    void hideBanner(BannerView& banner) override { bannerCalls_.push_back("hide"); }
    void destroyBanner(BannerView& banner) override { bannerCalls_.push_back("destroy"); }

private:
    LoadOutcome nextLoad(AdFormat format);

    std::vector<LoadOutcome> loadScripts_[3];  // by AdFormat
    std::vector<ShowScript> showScripts_;
    std::vector<LoadCall> loads_;
    std::vector<std::string> bannerCalls_;
    std::weak_ptr<FullScreenAd> open_;
    int initializeCalls_ = 0;
    int presented_ = 0;
    int withdrawn_ = 0;
};

}  // namespace samerti
