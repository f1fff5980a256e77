/*
 * Turns one scene object's state into a save element and puts such an element back onto the
 * object. Writing starts with the id and adds what the object's kind keeps, taken from the
 * transform or from a sibling component. Reading has two steps that must run in order:
 * `checkElement` tests the attributes against the kind's table, then `applyElement` parses them
 * again without testing. The table, the writing switch and the applying switch describe the same
 * attributes and have to change together.
 */
#include "game/save/ObjectSaveID.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/save/SaveValues.h"
#include "game/world/Door.h"
#include "game/world/Lock.h"
#include "game/world/PuzzleBlock.h"
#include "game/world/TriggerEvents.h"

namespace samerti {

namespace {

using namespace savevalues;

// Selects the parser that must accept an attribute's text, and the wording used when it does not.
enum class Kind { Int, Float, Bool };

struct Attribute {
    const char* name;
    Kind kind;
};

constexpr Attribute x{"x", Kind::Float}, y{"y", Kind::Float}, z{"z", Kind::Float};
constexpr Attribute rx{"rx", Kind::Float}, ry{"ry", Kind::Float}, rz{"rz", Kind::Float};

// The attributes each kind reads back, after `id`, in the order they are written.
std::vector<Attribute> attributesOf(ObjectType type) {
    // An attribute that `applyElement` reads but this list omits would reach the unchecked
    // dereferences in `floatOf`, `intOf` or `boolOf`. A puzzle's rotation is neither written nor
    // listed, so it stays as the scene has it.
    switch (type) {
    case ObjectType::item: return {x, y, z, rx, ry, rz};
    case ObjectType::door:
        return {{"locked", Kind::Bool}, {"state", Kind::Int}, {"locks", Kind::Int}};
    case ObjectType::switchable: return {};
    case ObjectType::puzzle: return {x, y, z, {"puzzleID", Kind::Int}};
    case ObjectType::locks: return {x, y, z, rx, ry, rz, {"lockState", Kind::Bool}};
    case ObjectType::triggerEvent: return {{"state", Kind::Bool}};
    }
    // Reached only by a value outside the enum; the empty list makes `checkElement` accept any
    // element for it.
    return {};
}

// Parses only to see whether it works and drops the value; `applyElement` parses the text again
// later.
bool readable(Kind kind, const std::string& text) {
    switch (kind) {
    case Kind::Int: return parseInt(text).has_value();
    case Kind::Float: return parseFloat(text).has_value();
    case Kind::Bool: return parseBool(text).has_value();
    }
    return false;
}

// Completes the message in `checkElement`, for example "attribute 'state': expected an int, got
// 'x'".
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Int: return "an int";
    case Kind::Float: return "a float";
    case Kind::Bool: return "true or false";
    }
    return "";
}

// Only after checkElement: every attribute read here is present and readable.
float floatOf(const SaveElement& e, const char* name) { return *parseFloat(*e.find(name)); }
int intOf(const SaveElement& e, const char* name) { return *parseInt(*e.find(name)); }
bool boolOf(const SaveElement& e, const char* name) { return *parseBool(*e.find(name)); }

Vec3 positionOf(const SaveElement& e) {
    return {floatOf(e, "x"), floatOf(e, "y"), floatOf(e, "z")};
}
Vec3 rotationOf(const SaveElement& e) {
    return {floatOf(e, "rx"), floatOf(e, "ry"), floatOf(e, "rz")};
}

// Uses `position()`, the counterpart of the `setPosition()` in `applyElement`; both sides must
// keep to the same coordinate space.
void addPosition(SaveElement& e, const Transform& t) {
    const Vec3 p = t.position();
    e.add("x", formatFloat(p.x)).add("y", formatFloat(p.y)).add("z", formatFloat(p.z));
}

void addRotation(SaveElement& e, const Transform& t) {
    const Vec3 r = t.eulerAngles();
    e.add("rx", formatFloat(r.x)).add("ry", formatFloat(r.y)).add("rz", formatFloat(r.z));
}

}  // namespace

std::optional<SaveElement> ObjectSaveID::GetElement() const {
    const int kind = static_cast<int>(objectType);
    // `objectType` is stored as an int, so it can hold a number that names no kind; such an object
    // gets no element at all.
    if (kind < 0 || kind > 5) return std::nullopt;
    SaveElement e;
    // The id goes into every element, because the save manager finds an object's element by it
    // when loading.
    e.add("id", formatInt(objectID));
    const Transform& t = transform();
    switch (objectType) {
    case ObjectType::item:
        addPosition(e, t);
        addRotation(e, t);
        break;
    case ObjectType::door: {
        const Door& door = object().get<Door>();
        e.add("locked", formatBool(door.locked)).add("state", formatInt(door.state));
        e.add("locks", formatInt(door.locksCount));
        break;
    }
    // The id alone is enough: the element's presence in the file is what keeps the object from
    // being destroyed on load.
    case ObjectType::switchable: break;
    case ObjectType::puzzle:
        addPosition(e, t);
        e.add("puzzleID", formatInt(object().get<PuzzleBlock>().ID));
        break;
    case ObjectType::locks:
        addPosition(e, t);
        addRotation(e, t);
        e.add("lockState", formatBool(object().get<Lock>().isOpen));
        break;
    case ObjectType::triggerEvent:
        e.add("state", formatBool(object().get<TriggerEvents>().activated));
        break;
    }
    return e;
}

// Stops at the first fault in table order. A door element holding only `locked="false"` and
// `state="1"` yields "no attribute 'locks'". Extra attributes, `id` included, are not looked at
// here.
std::string ObjectSaveID::checkElement(const SaveElement& element) const {
    for (const Attribute& a : attributesOf(objectType)) {
        const std::string* text = element.find(a.name);
        if (!text) return "no attribute '" + std::string(a.name) + "'";
        if (!readable(a.kind, *text))
            return "attribute '" + std::string(a.name) + "': expected " + kindName(a.kind) +
                   ", got '" + *text + "'";
    }
    return "";
}

// Needs an element that `checkElement` accepted for this same kind, since a missing or unreadable
// attribute would be dereferenced as null or as an empty optional.
void ObjectSaveID::applyElement(const SaveElement& e) {
    Transform& t = transform();
    switch (objectType) {
    case ObjectType::item:
        t.setPosition(positionOf(e));
        t.setEulerAngles(rotationOf(e));
        break;
    case ObjectType::door: {
        Door& door = object().get<Door>();
        door.locked = boolOf(e, "locked");
        door.state = intOf(e, "state");
        door.locksCount = intOf(e, "locks");
        // `LoadState` takes no arguments and works from the component, so the saved fields must be
        // assigned before it is called. The lock and trigger cases keep the same order.
        door.LoadState();
        break;
    }
    case ObjectType::switchable: break;
    case ObjectType::puzzle:
        t.setPosition(positionOf(e));
        object().get<PuzzleBlock>().ID = intOf(e, "puzzleID");
        break;
    case ObjectType::locks: {
        Lock& lock = object().get<Lock>();
        t.setPosition(positionOf(e));
        t.setEulerAngles(rotationOf(e));
        lock.isOpen = boolOf(e, "lockState");
        lock.LoadState();
        break;
    }
    case ObjectType::triggerEvent: {
        TriggerEvents& trigger = object().get<TriggerEvents>();
        trigger.activated = boolOf(e, "state");
        trigger.LoadState();
        break;
    }
    }
}

// Covers the four kinds whose state sits in a sibling component; `item` and `switchable` need only
// the object itself.
std::string ObjectSaveID::checkConfiguration() const {
    const auto needs = [&](bool present, const char* component) -> std::string {
        if (present) return "";
        // The enum value is used as an index, so `enumEntries` must list the kinds in numeric
        // order: `door` is 1 and takes the second entry.
        return "field objectType: kind '" +
               std::string(enumEntries(objectType)[static_cast<size_t>(objectType)].first) +
               "' saves a " + component + ", and object '" + object().name() + "' has none";
    };
    switch (objectType) {
    case ObjectType::door: return needs(object().tryGet<Door>(), "Door");
    case ObjectType::puzzle: return needs(object().tryGet<PuzzleBlock>(), "PuzzleBlock");
    case ObjectType::locks: return needs(object().tryGet<Lock>(), "Lock");
    case ObjectType::triggerEvent: return needs(object().tryGet<TriggerEvents>(), "TriggerEvents");
    default: return "";
    }
}

void ObjectSaveID::reflect(TypeBuilder<ObjectSaveID>& t) {
    t.field("objectID", &ObjectSaveID::objectID)
        .field("objectType", &ObjectSaveID::objectType)
        .check(&ObjectSaveID::checkConfiguration);
}

}  // namespace samerti
