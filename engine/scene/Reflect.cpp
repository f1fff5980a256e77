#include "engine/scene/Reflect.h"

#include <map>
#include <typeindex>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

// -- TypeInfo and the registry ----------------------------------------------------------------

const FieldInfo* TypeInfo::field(std::string_view name) const {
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

std::string TypeInfo::checkConfiguration(const Component& component) const {
    for (const TypeInfo* at = this; at; at = at->base_)
        if (at->check_)
            if (std::string problem = at->check_(component); !problem.empty()) return problem;
    return {};
}

bool TypeInfo::isA(const TypeInfo& other) const {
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
    }
    return "nothing";
}

ValueKind kindOf(const Value& value) { return ValueKind(value.index()); }

// -- Field codecs -----------------------------------------------------------------------------

std::string jsonKindName(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "int";
    case nlohmann::json::value_t::number_float: return "float";
    case nlohmann::json::value_t::string: return "string";
    case nlohmann::json::value_t::array: return "list";
    case nlohmann::json::value_t::object: return "object";
    default: return "value";
    }
}

namespace detail {

void readFloats(const nlohmann::json& j, float* out, int count, FieldReader& r, const char* what) {
    bool ok = j.is_array() && int(j.size()) == count;
    for (int i = 0; ok && i < count; ++i) ok = j[size_t(i)].is_number();
    if (!ok) {
        r.fail(std::string("expected ") + what + ", got " + j.dump());
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = j[size_t(i)].get<float>();
}

bool expectReference(const nlohmann::json& j, FieldReader& r, std::string& id) {
    id.clear();
    if (j.is_null()) return true;
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.empty()) return true;
        if (s.size() > 1 && s[0] == '@') {
            id = s.substr(1);
            return true;
        }
    }
    r.fail("expected a reference \"@id\" or null, got " + j.dump());
    return false;
}

std::string missingOnObject(const SceneObject& object, const char* what) {
    return "object " + object.name() + " has no " + (*what ? std::string(what) : "such component");
}

std::string indexSegment(size_t index) {
    std::string segment = "[";
    segment += std::to_string(index);
    segment += ']';
    return segment;
}

}  // namespace detail

void FieldCodec<Quat>::read(const nlohmann::json& j, Quat& q, FieldReader& r) {
    if (j.is_array() && j.size() == 4) {
        Vec4 v;
        detail::readFloats(j, &v.x, 4, r, "[x, y, z] in degrees or [x, y, z, w]");
        q = normalized(Quat{v.x, v.y, v.z, v.w});
        return;
    }
    Vec3 e;
    detail::readFloats(j, &e.x, 3, r, "[x, y, z] in degrees or [x, y, z, w]");
    q = Quat::euler(e);
}

void FieldCodec<Color>::read(const nlohmann::json& j, Color& c, FieldReader& r) {
    if (j.is_string()) {
        if (auto parsed = Color::fromHex(j.get<std::string>())) c = *parsed;
        else r.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + j.dump());
        return;
    }
    if (j.is_array() && j.size() == 3) {
        detail::readFloats(j, &c.r, 3, r, "[r, g, b] or [r, g, b, a]");
        c.a = 1;
        return;
    }
    detail::readFloats(j, &c.r, 4, r, "[r, g, b] or [r, g, b, a]");
}

// -- Event lists ------------------------------------------------------------------------------

namespace {

bool readArgument(const nlohmann::json& j, ValueKind kind, Value& out, FieldReader& r) {
    switch (kind) {
    case ValueKind::Bool:
        if (!j.is_boolean()) break;
        out = j.get<bool>();
        return true;
    case ValueKind::Int:
        if (!j.is_number_integer()) break;
        out = j.get<int>();
        return true;
    case ValueKind::Float:
        if (!j.is_number()) break;
        out = j.get<float>();
        return true;
    case ValueKind::String:
        if (!j.is_string()) break;
        out = j.get<std::string>();
        return true;
    case ValueKind::Object: {
        std::string id;
        if (!detail::expectReference(j, r, id)) return false;
        out = Ref<SceneObject>();
        if (!id.empty()) {
            auto* slot = &out;
            r.defer(id, [slot](SceneObject& o) {
                *slot = Ref<SceneObject>(&o);
                return std::string();
            });
        }
        return true;
    }
    case ValueKind::None: break;
    }
    r.fail("expected " + std::string(valueKindName(kind)) + ", got " + jsonKindName(j));
    return false;
}

}  // namespace

bool isObjectMethod(std::string_view name, std::vector<ValueKind>* params) {
    if (name != "SetActive") return false;
    if (params) *params = {ValueKind::Bool};
    return true;
}

void EventList::invoke() const {
    for (const Call& call : calls) {
        if (call.method) {
            if (Component* c = call.component.get()) call.method->call(*c, call.args);
        } else if (SceneObject* o = call.object.get()) {
            if (call.objectMethod == "SetActive") o->setActive(std::get<bool>(call.args[0]));
        }
    }
}

void FieldCodec<EventList>::read(const nlohmann::json& j, EventList& out, FieldReader& r) {
    if (!j.is_array()) {
        r.fail("expected a list of {target, component, method, args}, got " + jsonKindName(j));
        return;
    }
    // Sized once: deferred references point into the calls.
    out.calls.assign(j.size(), {});
    for (size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& e = j[i];
        EventList::Call& call = out.calls[i];
        r.push(detail::indexSegment(i));
        if (!e.is_object() || !e.contains("target") || !e.contains("method") ||
            !e["method"].is_string() || (e.contains("component") && !e["component"].is_string()) ||
            (e.contains("args") && !e["args"].is_array())) {
            r.fail(R"(expected {"target": "@id", "component": "Name", "method": "Name", "args": [...]})");
            return;
        }
        for (const auto& [key, value] : e.items())
            if (key != "target" && key != "component" && key != "method" && key != "args") {
                r.fail("unknown key '" + key + "'");
                return;
            }
        const std::string method = e["method"].get<std::string>();
        std::vector<ValueKind> params;
        const TypeInfo* type = nullptr;
        if (e.contains("component")) {
            const std::string typeName = e["component"].get<std::string>();
            type = Types::find(typeName);
            if (!type) {
                r.fail("unknown component '" + typeName + "'");
                return;
            }
            call.method = type->method(method);
            if (!call.method) {
                r.fail(typeName + " has no operation '" + method + "'");
                return;
            }
            params = call.method->params;
        } else if (isObjectMethod(method, &params)) {
            call.objectMethod = method;
        } else {
            r.fail("objects have no operation '" + method + "' (name a component)");
            return;
        }
        const nlohmann::json args = e.value("args", nlohmann::json::array());
        if (args.size() != params.size()) {
            r.fail(method + " takes " + std::to_string(params.size()) + " argument(s), got " +
                   std::to_string(args.size()));
            return;
        }
        call.args.assign(args.size(), Value{});
        for (size_t a = 0; a < args.size(); ++a)
            if (!readArgument(args[a], params[a], call.args[a], r)) return;

        std::string id;
        if (!detail::expectReference(e["target"], r, id)) return;
        if (id.empty()) {
            r.fail("an event needs a target");
            return;
        }
        r.defer(id, [&call, type](SceneObject& o) {
            call.object = &o;
            if (!type) return std::string();
            Component* c = o.tryGet(*type);
            if (!c) return detail::missingOnObject(o, type->name().c_str());
            call.component = c;
            return std::string();
        });
        r.pop();
    }
}

}  // namespace samerti
