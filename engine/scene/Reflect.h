#pragma once
// Reflection tables: how a component class lists its fields and operations, once, next to the
// class. Include this in the component's .cpp only.
//
//     void Door::reflect(TypeBuilder<Door>& t) {
//         t.field("keyID", &Door::keyID)
//          .field("objtxt", &Door::objtxt)
//          .method("Open", &Door::Open);
//     }
//     // registration, once per program: Types::add<Door>("Door");
//
// Field types a scene file can set (FieldCodec below): bool, int, float, double, std::string,
// Vec2, Vec3, Vec4, Quat (Euler degrees [x, y, z] or [x, y, z, w]), Color ([r, g, b(, a)] in 0..1
// or "#RRGGBB(AA)"), enumerations (a name or a number, see enumEntries), std::vector of any of
// these, Ref<SceneObject> and Ref<Transform> ("@id"), Ref<SomeComponent> ("@id" for the first
// one on that object, or {"object": "@id", "component": "Name"}), Asset<T> (an asset path) and
// EventList. null leaves a reference or an asset empty.
//
// Operation arguments may be bool, int, float, std::string (by value or const&) and
// Ref<SceneObject>.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/Value.h"

namespace samerti {

// What a field codec may ask of the loader that is reading a scene or template.
class FieldReader {
public:
    // Called by a deferred reference once every object of the file exists: returns "" when
    // bound, otherwise what is wrong ("object door3 has no Door").
    using Bind = std::function<std::string(SceneObject&)>;

    virtual ~FieldReader() = default;
    // Records what is wrong with the value being read ("expected int, got string"); the loader
    // adds the file, the object and the field.
    virtual void fail(std::string message) = 0;
    [[nodiscard]] virtual bool failed() const = 0;
    // Binds a reference written "@id" once the whole file has been built.
    virtual void defer(std::string id, Bind bind) = 0;
    virtual Assets& assets() = 0;
    // Path segments inside a field, for messages ("[2]", ".target").
    virtual void push(std::string segment) = 0;
    virtual void pop() = 0;
};

// Names a JSON value's kind for messages: "string", "number", "array"...
[[nodiscard]] std::string jsonKindName(const nlohmann::json& value);

template <class T, class Enable = void>
struct FieldCodec;  // a field of a type with no codec does not compile

// Enumerations take part by declaring, next to the enum,
//     constexpr auto enumEntries(HidePlaceType) {
//         return std::array{std::pair{"bed", HidePlaceType::bed}, ...};
//     }
template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E e) { enumEntries(e); };

namespace detail {
void readFloats(const nlohmann::json& j, float* out, int count, FieldReader& r, const char* what);
bool expectReference(const nlohmann::json& j, FieldReader& r, std::string& id);
std::string missingOnObject(const SceneObject& object, const char* what);
std::string indexSegment(size_t index);  // "[3]"
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string name() { return "bool"; }
    static void read(const nlohmann::json& j, bool& out, FieldReader& r) {
        if (j.is_boolean()) out = j.get<bool>();
        else r.fail("expected bool, got " + jsonKindName(j));
    }
};

template <>
struct FieldCodec<int> {
    static std::string name() { return "int"; }
    static void read(const nlohmann::json& j, int& out, FieldReader& r) {
        if (j.is_number_integer()) out = j.get<int>();
        else r.fail("expected int, got " + jsonKindName(j));
    }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static std::string name() { return "float"; }
    static void read(const nlohmann::json& j, F& out, FieldReader& r) {
        if (j.is_number()) out = j.get<F>();
        else r.fail("expected float, got " + jsonKindName(j));
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string name() { return "string"; }
    static void read(const nlohmann::json& j, std::string& out, FieldReader& r) {
        if (j.is_string()) out = j.get<std::string>();
        else r.fail("expected string, got " + jsonKindName(j));
    }
};

template <>
struct FieldCodec<Vec2> {
    static std::string name() { return "Vec2"; }
    static void read(const nlohmann::json& j, Vec2& v, FieldReader& r) {
        detail::readFloats(j, &v.x, 2, r, "[x, y]");
    }
};

template <>
struct FieldCodec<Vec3> {
    static std::string name() { return "Vec3"; }
    static void read(const nlohmann::json& j, Vec3& v, FieldReader& r) {
        detail::readFloats(j, &v.x, 3, r, "[x, y, z]");
    }
};

template <>
struct FieldCodec<Vec4> {
    static std::string name() { return "Vec4"; }
    static void read(const nlohmann::json& j, Vec4& v, FieldReader& r) {
        detail::readFloats(j, &v.x, 4, r, "[x, y, z, w]");
    }
};

template <>
struct FieldCodec<Quat> {
    static std::string name() { return "rotation"; }
    static void read(const nlohmann::json& j, Quat& q, FieldReader& r);
};

template <>
struct FieldCodec<Color> {
    static std::string name() { return "colour"; }
    static void read(const nlohmann::json& j, Color& c, FieldReader& r);
};

template <ReflectedEnum E>
struct FieldCodec<E> {
    static std::string name() { return "enumeration"; }
    static void read(const nlohmann::json& j, E& out, FieldReader& r) {
        const auto entries = enumEntries(E{});
        if (j.is_string()) {
            for (const auto& [entryName, value] : entries)
                if (j.get<std::string>() == entryName) {
                    out = value;
                    return;
                }
        } else if (j.is_number_integer()) {
            for (const auto& [entryName, value] : entries)
                if (j.get<long long>() == static_cast<long long>(value)) {
                    out = value;
                    return;
                }
        }
        std::string known;
        for (const auto& [entryName, value] : entries)
            known += (known.empty() ? "" : ", ") + std::string(entryName);
        r.fail("expected one of " + known + ", got " + j.dump());
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string name() { return "list of " + FieldCodec<T>::name(); }
    static void read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
        if (!j.is_array()) {
            r.fail("expected a list, got " + jsonKindName(j));
            return;
        }
        // Sized once so deferred references into the elements stay valid.
        out.assign(j.size(), T{});
        for (size_t i = 0; i < j.size() && !r.failed(); ++i) {
            r.push(detail::indexSegment(i));
            FieldCodec<T>::read(j[i], out[i], r);
            r.pop();
        }
    }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static std::string name() { return "object reference"; }
    static void read(const nlohmann::json& j, Ref<SceneObject>& out, FieldReader& r) {
        std::string id;
        if (!detail::expectReference(j, r, id) || id.empty()) return;
        r.defer(id, [&out](SceneObject& object) {
            out = &object;
            return std::string();
        });
    }
};

template <>
struct FieldCodec<Ref<Transform>> {
    static std::string name() { return "transform reference"; }
    static void read(const nlohmann::json& j, Ref<Transform>& out, FieldReader& r) {
        std::string id;
        if (!detail::expectReference(j, r, id) || id.empty()) return;
        r.defer(id, [&out](SceneObject& object) {
            out = &object.transform();
            return std::string();
        });
    }
};

template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static std::string name() {
        const std::string& n = Types::of<T>().name();
        return (n.empty() ? std::string("component") : n) + " reference";
    }
    static void read(const nlohmann::json& j, Ref<T>& out, FieldReader& r) {
        std::string id;
        std::string componentName;
        if (j.is_object()) {
            if (!j.contains("object") || !j["object"].is_string() ||
                (j.contains("component") && !j["component"].is_string())) {
                r.fail(R"(expected {"object": "@id", "component": "Name"})");
                return;
            }
            if (!detail::expectReference(j["object"], r, id)) return;
            if (j.contains("component")) componentName = j["component"].get<std::string>();
        } else if (!detail::expectReference(j, r, id)) {
            return;
        }
        if (id.empty()) return;
        const TypeInfo* named = nullptr;
        if (!componentName.empty()) {
            named = Types::find(componentName);
            if (!named) {
                r.fail("unknown component '" + componentName + "'");
                return;
            }
            if (!named->isA(Types::of<T>())) {
                r.fail("component " + componentName + " is not a " + name());
                return;
            }
        }
        r.defer(id, [&out, named](SceneObject& object) {
            Component* found = named ? object.tryGet(*named) : object.tryGet<T>();
            if (!found)
                return detail::missingOnObject(
                    object, (named ? named->name() : Types::of<T>().name()).c_str());
            out = static_cast<T*>(found);
            return std::string();
        });
    }
};

template <class T>
struct FieldCodec<Asset<T>> {
    static std::string name() { return "asset path"; }
    static void read(const nlohmann::json& j, Asset<T>& out, FieldReader& r) {
        if (j.is_null()) return;
        if (!j.is_string()) {
            r.fail("expected an asset path, got " + jsonKindName(j));
            return;
        }
        if (j.get<std::string>().empty()) return;
        Result<Asset<T>> asset = r.assets().load<T>(j.get<std::string>());
        if (asset)
            out = std::move(*asset);
        else
            r.fail(asset.error());
    }
};

template <>
struct FieldCodec<EventList> {
    static std::string name() { return "event list"; }
    static void read(const nlohmann::json& j, EventList& out, FieldReader& r);
};

namespace detail {

template <class A>
constexpr ValueKind argKind() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ValueKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return ValueKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ValueKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) return ValueKind::String;
    else if constexpr (std::is_same_v<D, Ref<SceneObject>>) return ValueKind::Object;
    else static_assert(sizeof(A) == 0, "operations take bool, int, float, std::string or Ref<SceneObject>");
}

template <class A>
decltype(auto) argValue(const Value& v) {
    using D = std::remove_cvref_t<A>;
    return std::get<D>(v);
}

}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Takes in the fields and operations of a registered base class B first.
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        if constexpr (requires(TypeBuilder<B>& b) { B::reflect(b); }) {
            TypeBuilder<B> b(info_);
            B::reflect(b);
        }
        info_.base_ = &Types::of<B>();
        return *this;
    }

    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.fields_.push_back({std::move(name), FieldCodec<M>::name(),
                                 [member](Component& c, const nlohmann::json& j, FieldReader& r) {
                                     FieldCodec<M>::read(j, static_cast<C&>(c).*member, r);
                                 }});
        return *this;
    }

    template <class R, class C, class... A>
    TypeBuilder& method(std::string name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        info_.methods_.push_back(
            {std::move(name), {detail::argKind<A>()...},
             [fn](Component& c, std::span<const Value> args) {
                 [&]<size_t... I>(std::index_sequence<I...>) {
                     (static_cast<C&>(c).*fn)(detail::argValue<A>(args[I])...);
                 }(std::index_sequence_for<A...>{});
             }});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
const TypeInfo& Types::add(std::string name) {
    TypeInfo& info = const_cast<TypeInfo&>(of<T>());
    if (!info.name().empty()) return info;
    publish(info, std::move(name));
    if constexpr (requires(TypeBuilder<T>& b) { T::reflect(b); }) {
        TypeBuilder<T> builder(info);
        T::reflect(builder);
    }
    return info;
}

}  // namespace samerti
