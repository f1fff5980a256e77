/*
 * Keeps one list of live components per exact type, and each component remembers its slot there,
 * so removal needs no search. Leaving nulls a slot inside the list instead of shifting the rest,
 * which preserves the join order; a later add squeezes the nulls out.
 */
#include "engine/scene/LiveComponents.h"

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace samerti {

void LiveComponents::add(Component& c) {
    auto [at, added] = indexOf_.try_emplace(&c.type(), lists_.size());
    if (added) lists_.push_back({&c.type(), {}, 0});
    List& list = lists_[at->second];
    // With 33 slots and 17 holes, 34 > 33 holds, so the 16 survivors move down in order and take
    // new slot numbers.
    if (list.holes > 16 && list.holes * 2 > list.members.size()) {
        size_t kept = 0;
        for (Component* m : list.members)
            if (m) {
                m->liveSlot_ = int(kept);
                list.members[kept++] = m;
            }
        list.members.resize(kept);
        list.holes = 0;
    }
    c.liveSlot_ = int(list.members.size());
    list.members.push_back(&c);
}

void LiveComponents::remove(Component& c) {
    auto at = indexOf_.find(&c.type());
    if (at == indexOf_.end() || c.liveSlot_ < 0) return;
    List& list = lists_[at->second];
    const auto slot = size_t(c.liveSlot_);
    c.liveSlot_ = -1;
    if (slot >= list.members.size() || list.members[slot] != &c) return;
    if (slot + 1 == list.members.size()) {
        list.members.pop_back();
        // Nulls exposed at the tail go too, so holes counts just those still inside the list.
        while (!list.members.empty() && !list.members.back()) {
            list.members.pop_back();
            --list.holes;
        }
        return;
    }
    list.members[slot] = nullptr;
    ++list.holes;
}

bool LiveComponents::typeIsA(const TypeInfo& type, const TypeInfo& base) { return type.isA(base); }

}  // namespace samerti
