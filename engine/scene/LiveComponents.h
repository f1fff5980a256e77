#pragma once
// Private to engine/scene: the World's live (active and enabled) components by exact type, in
// the order they became live, for the services that meet them (Meets.h).

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace samerti {

class Component;
class TypeInfo;

class LiveComponents {
public:
    void add(Component& component);
    void remove(Component& component);
    // Calls `visit` on every live component whose type is `type` or derives from it, type by
    // type in the order they became live.
    template <class F>
    void forEachOf(const TypeInfo& type, F&& visit) const;

private:
    struct List {
        const TypeInfo* type;
        std::vector<Component*> members;  // null where one left; compacted as holes pile up
        std::size_t holes = 0;
    };
    std::vector<List> lists_;  // in the order types first went live
    std::unordered_map<const TypeInfo*, std::size_t> indexOf_;  // into lists_
    [[nodiscard]] static bool typeIsA(const TypeInfo& type, const TypeInfo& base);
};

template <class F>
void LiveComponents::forEachOf(const TypeInfo& type, F&& visit) const {
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        if (!typeIsA(*lists_[i].type, type)) continue;
        // Copied: a join may enable or disable other components.
        const std::vector<Component*> members = lists_[i].members;
        for (Component* c : members)
            if (c) visit(*c);
    }
}

}  // namespace samerti
