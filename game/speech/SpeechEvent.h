#pragma once
// SpeechEvent: the multicast events of the recitation components (OnFrameCaptured,
// OnTranscriptionResult...). Handlers run synchronously, in the order they subscribed, on the
// thread that raises the event (the main thread for every event here). A handler subscribed
// with an owner is skipped once that owner is destroyed, so a listener that goes first never
// leaves a dangling handler behind.

#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

template <class... Args>
class SpeechEvent {
public:
    using Handler = std::function<void(Args...)>;

    void subscribe(Handler handler) { handlers_.push_back({{}, false, std::move(handler)}); }
    void subscribe(Component& owner, Handler handler) {
        handlers_.push_back({Ref<Component>(owner), true, std::move(handler)});
    }
    // Removes every handler (RestartRecording's actions clear it this way).
    void clear() { handlers_.clear(); }

    // True while some handler can still run.
    [[nodiscard]] bool hasSubscribers() const {
        for (const Entry& e : handlers_)
            if (!e.owned || e.owner) return true;
        return false;
    }

    // Runs every handler. Handlers may subscribe or clear meanwhile: the handlers of this call
    // are the ones subscribed when it began.
    void raise(Args... args) {
        std::vector<Entry> now = handlers_;
        for (Entry& e : now)
            if (!e.owned || e.owner) e.handler(args...);
    }

private:
    struct Entry {
        Ref<Component> owner;
        bool owned = false;
        Handler handler;
    };
    std::vector<Entry> handlers_;
};

}  // namespace samerti
