/*
 * Stores one TypeInfo per C++ type and finds it again by type or by name. Types::entry creates the
 * record, Types::publish names it and makes it findable, and TypeBuilder then fills in the fields,
 * methods, checks and base that the TypeInfo queries read.
 */
#include "engine/scene/Reflect.h"

#include <map>
#include <typeindex>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

// -- TypeInfo and the registry ----------------------------------------------------------------

const FieldInfo* TypeInfo::field(std::string_view name) const {
    // On a repeated name the first entry wins.
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view name) const {
    for (const MethodInfo& m : methods_)
        if (m.name == name) return &m;
    return nullptr;
}

std::unique_ptr<Component> TypeInfo::create() const { return factory_ ? factory_() : nullptr; }

// Stops at the first check that reports a problem; an empty string means that they all passed.
std::string TypeInfo::checkConfiguration(const Component& component) const {
    for (const ConfigCheck& check : checks_)
        if (std::string problem = check(component); !problem.empty()) return problem;
    return {};
}

bool TypeInfo::isA(const TypeInfo& other) const {
    // Compares addresses, which works because entry keeps a single TypeInfo per type; a type
    // counts as derived from itself.
    for (const TypeInfo* at = this; at; at = at->base_)
        if (at == &other) return true;
    return false;
}

namespace {

struct Registry {
    std::map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::vector<const TypeInfo*> ordered;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

TypeInfo& Types::entry(const std::type_info& type, HookMask hooks,
                       std::function<std::unique_ptr<Component>()> factory) {
    Registry& r = registry();
    auto& slot = r.byType[std::type_index(type)];
    // Hooks and factory are taken on the first call for a type; later calls return the existing
    // record and ignore them.
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->cppType_ = &type;
        slot->hooks_ = hooks;
        slot->factory_ = std::move(factory);
    }
    return *slot;
}

void Types::publish(TypeInfo& info, std::string name) {
    Registry& r = registry();
    info.name_ = name;
    auto [it, inserted] = r.byName.emplace(std::move(name), &info);
    // A duplicate name leaves find returning the first type, yet the new one still joins ordered
    // and so appears in all().
    if (!inserted) Log::error("component type " + it->first + " is registered twice");
    r.ordered.push_back(&info);
}

const TypeInfo* Types::find(std::string_view name) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Types::all() { return registry().ordered; }

// -- Values -----------------------------------------------------------------------------------

std::string_view valueKindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::None: return "nothing";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Object: return "object reference";
    case ValueKind::Vec3: return "Vec3";
    }
    return "nothing";
}

// The cast needs Value's alternatives to stand in the same order as ValueKind's enumerators.
ValueKind kindOf(const Value& value) { return ValueKind(value.index()); }

}  // namespace samerti
