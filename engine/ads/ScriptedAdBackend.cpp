/*
 * Plays back queued outcomes: a load or a show takes the front entry of its queue, or a default
 * once the queue is empty, and reports to the service within the same call. Full-screen and banner
 * loads go through the same record and the same per-format queues. An advert scripted to stay open
 * is held weakly in `open_` until `finishOpen` or `withdraw` forgets it.
 */
#include "engine/ads/ScriptedAdBackend.h"

#include <thread>

#include "engine/ads/AdService.h"

namespace samerti {

void ScriptedAdBackend::scriptLoads(AdFormat format, std::vector<LoadOutcome> outcomes) {
    auto& script = loadScripts_[int(format)];
    script.insert(script.end(), outcomes.begin(), outcomes.end());
}

void ScriptedAdBackend::scriptShows(std::vector<ShowScript> shows) {
    showScripts_.insert(showScripts_.end(), shows.begin(), shows.end());
}

ScriptedAdBackend::LoadOutcome ScriptedAdBackend::nextLoad(AdFormat format) {
    auto& script = loadScripts_[int(format)];
    if (script.empty()) return succeeds();
    // Copied before the erase, which would leave a reference to the front entry dangling.
    LoadOutcome next = script.front();
    script.erase(script.begin());
    return next;
}

void ScriptedAdBackend::initialize() {
    ++initializeCalls_;
    service().completeInitialize(initStatus);
}

void ScriptedAdBackend::load(const AdLoadOrder& order) {
    loads_.push_back({order.format, order.unitId, order.request});
    const LoadOutcome outcome = nextLoad(order.format);
    // Captures the identifier and outcome by value, but reads `reward` through `this` when it
    // runs.
    auto answer = [this, id = order.id, outcome] {
        service().completeLoad(id, outcome.error, reward);
    };
    if (!answerFromWorker) return answer();
    std::thread worker(answer);
    // Joining here means the answer has been handed over before `load` returns: it comes from
    // another thread, yet answers keep the order of the loads.
    worker.join();
}

void ScriptedAdBackend::present(FullScreenAd& ad) {
    ++presented_;
    ShowScript show;
    if (!showScripts_.empty()) {
        show = showScripts_.front();
        showScripts_.erase(showScripts_.begin());
    }
    if (show.outcome == ShowOutcome::FailsToShow) {
        service().reportFailedToShow(ad, {AdErrorCode::NoFill, "scripted failure to show"});
        return;
    }
    service().report(ad, AdService::AdEvent::Opened);
    service().report(ad, AdService::AdEvent::Impression);
    service().reportPaid(ad, {1500, "IDR"});
    if (show.click) service().report(ad, AdService::AdEvent::Clicked);
    switch (show.outcome) {
    case ShowOutcome::Completes:
        if (ad.format() == AdFormat::Rewarded) service().report(ad, AdService::AdEvent::Rewarded);
        service().report(ad, AdService::AdEvent::Closed);
        break;
    case ShowOutcome::ClosedEarly: service().report(ad, AdService::AdEvent::Closed); break;
    case ShowOutcome::StaysOpen: open_ = ad.weak_from_this(); break;
    case ShowOutcome::FailsToShow: break;
    }
}

void ScriptedAdBackend::finishOpen(bool earned) {
    auto ad = open_.lock();
    // Forgotten before anything is reported, so a second call does nothing unless another advert
    // was left open meanwhile.
    open_.reset();
    if (!ad) return;
    if (earned) service().report(*ad, AdService::AdEvent::Rewarded);
    service().report(*ad, AdService::AdEvent::Closed);
}

void ScriptedAdBackend::withdraw(FullScreenAd& ad) {
    ++withdrawn_;
    // Withdrawing some other advert leaves the open one in place for `finishOpen`.
    if (open_.lock().get() == &ad) open_.reset();
}

void ScriptedAdBackend::loadBanner(BannerView& banner, const AdRequest& request) {
    bannerCalls_.push_back("load");
    loads_.push_back({AdFormat::Banner, banner.unitId(), request});
    // Banner outcomes are reported on the calling thread even when `answerFromWorker` is set.
    const LoadOutcome outcome = nextLoad(AdFormat::Banner);
    if (outcome.error) service().reportBannerFailed(banner, *outcome.error);
    else service().reportBannerLoaded(banner);
}

}  // namespace samerti
