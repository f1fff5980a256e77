/*
 * Backs Refs with a table of slots, each pairing a target pointer with a generation. Release
 * clears the slot and advances its generation, so resolve returns a target just while the id's
 * generation still matches.
 */
#include "engine/scene/Ref.h"

#include <cassert>
#include <thread>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace samerti::detail {

namespace {

struct Slot {
    Handled* target = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

// Slot 0 stays empty so a default HandleId never resolves.
struct Table {
    std::vector<Slot> slots{Slot{}};
    // Head of a list threaded through nextFree; 0 ends it, as slot 0 is never released.
    std::uint32_t freeHead = 0;
    std::thread::id owner = std::this_thread::get_id();  // the main thread (Ref.h)
};

Table& table() {
    static Table instance;
    assert(std::this_thread::get_id() == instance.owner && "Refs are main-thread values (Ref.h)");
    return instance;
}

}  // namespace

HandleId HandleTable::allocate(Handled* target) {
    Table& t = table();
    std::uint32_t index = t.freeHead;
    if (index != 0) {
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = std::uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].target = target;
    return {index, t.slots[index].generation};
}

void HandleTable::release(HandleId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& slot = t.slots[id.index];
    // A stale id must not free a slot since given to another target, or list it twice.
    if (slot.generation != id.generation) return;
    slot.target = nullptr;
    // Once slot 5 goes from generation 1 to 2, an old {5, 1} resolves to null even after the slot
    // is reused.
    ++slot.generation;
    slot.nextFree = t.freeHead;
    t.freeHead = id.index;
}

Handled* HandleTable::resolve(HandleId id) {
    const Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.target : nullptr;
}

Transform* transformOfHandle(Handled* object) {
    // The downcast relies on handleOfTransform having stored the id of the transform's
    // SceneObject.
    return object ? &static_cast<SceneObject*>(object)->transform() : nullptr;
}

HandleId handleOfTransform(const Transform* transform) { return transform->object().handleId(); }

}  // namespace samerti::detail
