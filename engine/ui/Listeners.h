#pragma once
// Listeners<Args...>: C++ callbacks a UI element raises (a click, a changed value, a printed
// character), beside the event lists a scene configures.
//
//     printer.completed.add([this] { Log::info("TypeText Complete"); }, this);
//
// A listener added with an owner component is dropped once that component is destroyed, so a
// callback capturing `this` never outlives it. Listeners run in the order they were added;
// one added while the list is being raised waits for the next raise, one removed meanwhile is
// skipped.

#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

template <class... Args>
class Listeners {
public:
    using Id = int;

    // Returns an id for remove(). `owner`, when given, ends the listener when it is destroyed.
    Id add(std::function<void(Args...)> callback, Component* owner = nullptr) {
        entries_.push_back(
            {++lastId_, std::move(callback), Ref<Component>(owner), owner != nullptr});
        return lastId_;
    }
    void remove(Id id) {
        for (Entry& e : entries_)
            if (e.id == id) e.callback = nullptr;
    }
    void clear() {
        for (Entry& e : entries_) e.callback = nullptr;
    }
    [[nodiscard]] bool empty() const {
        for (const Entry& e : entries_)
            if (live(e)) return false;
        return true;
    }

    void raise(Args... args) {
        ++raising_;
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!live(entries_[i])) continue;
            // Copied: the callback may add listeners, which can move the entries.
            auto callback = entries_[i].callback;
            callback(args...);
        }
        if (--raising_ == 0) std::erase_if(entries_, [this](const Entry& e) { return !live(e); });
    }

private:
    struct Entry {
        Id id;
        std::function<void(Args...)> callback;
        Ref<Component> owner;
        bool owned;
    };
    [[nodiscard]] static bool live(const Entry& e) { return e.callback && (!e.owned || e.owner); }

    std::vector<Entry> entries_;
    Id lastId_ = 0;
    int raising_ = 0;
};

}  // namespace samerti
