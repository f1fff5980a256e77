/*
 * Reads a configured list of calls from JSON and later runs it in order. Reading checks the
 * operation, the argument count and each argument's kind straight away, but hands the target and
 * object arguments to the reader as deferred bindings. invoke() relies on those checks and does
 * not repeat them. The first mistake ends the read and leaves the list partly filled.
 */
#include "engine/scene/EventList.h"

#include "engine/scene/FieldCodec.h"

namespace samerti {

namespace {

// Reads one argument as the kind the operation declares. A case that breaks out has met the wrong
// JSON kind and gets the shared message at the end; a case that returns false has already had its
// message recorded by a helper.
bool readArgument(const nlohmann::json& j, ValueKind kind, Value& out, FieldReader& r) {
    switch (kind) {
    case ValueKind::Bool:
        if (!j.is_boolean()) break;
        out = j.get<bool>();
        return true;
    case ValueKind::Int: {
        long long v = 0;
        if (!detail::readInteger(j, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max(), v, r))
            return false;
        out = int(v);
        return true;
    }
    case ValueKind::Float: {
        double v = 0;
        if (!detail::readFinite(j, true, v, r)) return false;
        out = float(v);
        return true;
    }
    case ValueKind::String:
        if (!j.is_string()) break;
        out = j.get<std::string>();
        return true;
    case ValueKind::Object: {
        std::string id;
        if (!detail::expectReference(j, r, id)) return false;
        // The empty reference goes in first, so a null argument still has the Object kind.
        out = Ref<SceneObject>();
        if (!id.empty()) {
            // The binding writes through this pointer after read() has returned, so the argument
            // list must not be resized in between.
            auto* slot = &out;
            r.defer(id, [slot](SceneObject& o) {
                *slot = Ref<SceneObject>(&o);
                return std::string();
            });
        }
        return true;
    }
    case ValueKind::Vec3: {
        Vec3 v;
        detail::readFloats(j, &v.x, 3, r, "[x, y, z]");
        // readFloats returns nothing; its failure shows only in the reader.
        if (r.failed()) return false;
        out = v;
        return true;
    }
    case ValueKind::None: break;
    }
    r.fail("expected " + std::string(valueKindName(kind)) + ", got " + jsonKindName(j));
    return false;
}

}  // namespace

// `params` may be null when only the name matters, and it is left untouched for an unknown name.
bool isObjectMethod(std::string_view name, std::vector<ValueKind>* params) {
    if (name != "SetActive") return false;
    if (params) *params = {ValueKind::Bool};
    return true;
}

void EventList::invoke() const {
    for (const Call& call : calls) {
        // `method` picks the branch, so when the component is gone the call is dropped and not
        // tried on the object.
        if (call.method) {
            if (Component* c = call.component.get()) call.method->call(*c, call.args);
        } else if (SceneObject* o = call.object.get()) {
            // read() accepts SetActive only with exactly one Bool, which is what makes args[0] and
            // the get<bool> valid here.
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
            r.fail(
                R"(expected {"target": "@id", "component": "Name", "method": "Name", "args": [...]})");
            return;
        }
        // Unknown keys are refused so that a misspelt "arg" is reported and not silently ignored.
        for (const auto& [key, value] : e.items())
            if (key != "target" && key != "component" && key != "method" && key != "args") {
                r.fail("unknown key '" + key + "'");
                return;
            }
        const std::string method = e["method"].get<std::string>();
        std::vector<ValueKind> params;
        // Stays null for an object's own operation; the binding below uses that to skip the
        // component lookup.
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
        // Leaving out "args" means an empty list: fine for an operation without parameters, while
        // SetActive then fails with "takes 1 argument(s), got 0".
        const nlohmann::json args = e.value("args", nlohmann::json::array());
        if (args.size() != params.size()) {
            r.fail(method + " takes " + std::to_string(params.size()) + " argument(s), got " +
                   std::to_string(args.size()));
            return;
        }
        call.args.assign(args.size(), Value{});
        for (size_t a = 0; a < args.size(); ++a) {
            r.push(".args" + detail::indexSegment(a));
            if (!readArgument(args[a], params[a], call.args[a], r)) return;
            r.pop();
        }

        std::string id;
        if (!detail::expectReference(e["target"], r, id)) return;
        // null and "" pass expectReference as a cleared reference, but a call without a target is
        // a mistake.
        if (id.empty()) {
            r.fail("an event needs a target");
            return;
        }
        // The object is kept for component calls too. If it lacks the component, the returned text
        // is the error.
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
