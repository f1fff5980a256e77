#pragma once
// Reflection tables: how a class lists its fields and operations, once, next to the class.
// Include this in the class's .cpp only.
//
// A component:
//     void Door::reflect(TypeBuilder<Door>& t) {
//         t.field("keyID", &Door::keyID)
//          .field("objtxt", &Door::objtxt)
//          .method("Open", &Door::Open)           // callable by name: event lists, callLater,
//          .method("IsOpen", &Door::IsOpen);      // clip events; const operations too
//     }
//     // registration, once per program: Types::add<Door>("Door");
//
// A record: a plain struct (not a component) whose fields a scene sets by name, usable as a
// field's type and in lists, with no codec of its own to write:
//     struct Database {
//         int id = 0;
//         std::string name;
//         static void reflect(RecordBuilder<Database>& t) {
//             t.field("id", &Database::id).field("name", &Database::name);
//         }
//     };
//     // in a component: std::vector<Database> Items;  t.field("Items", &ItemsDatabase::Items);
//     // in a scene:     "Items": [{"id": 1, "name": "Kunci"}, {"id": 2, "name": "Foto"}]
// Scene sections (physics, render, navigation) are records too: see Scenes::readSection.
//
// What each field type accepts is listed in FieldCodec.h.
//
// Operation arguments may be bool, int, float, std::string, Vec3 (by value or const&) and
// Ref<SceneObject>; scene files write them as true, 3, 0.5, "text", [x, y, z] and "@id".
//
// What an operation returns is dropped. A timed routine registered as an operation
// (`Routine menang()`) is therefore only made, never started, when called by name (an event
// list, callLater): starting one takes startRoutine, so bind an operation that does that.

#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/scene/FieldCodec.h"

namespace samerti {

namespace detail {

template <class A>
constexpr ValueKind argKind() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ValueKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return ValueKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ValueKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) return ValueKind::String;
    else if constexpr (std::is_same_v<D, Ref<SceneObject>>) return ValueKind::Object;
    else if constexpr (std::is_same_v<D, Vec3>) return ValueKind::Vec3;
    else
        static_assert(sizeof(A) == 0,
                      "operations take bool, int, float, std::string, Vec3 or Ref<SceneObject>");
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
        if constexpr (requires(TypeBuilder<B> & b) { B::reflect(b); }) {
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
        return addMethod<A...>(std::move(name), [fn](Component& c, std::span<const Value> args) {
            [&]<size_t... I>(std::index_sequence<I...>) {
                static_cast<void>((static_cast<C&>(c).*fn)(detail::argValue<A>(args[I])...));
            }
            (std::index_sequence_for<A...>{});
        });
    }

    template <class R, class C, class... A>
    TypeBuilder& method(std::string name, R (C::*fn)(A...) const) {
        static_assert(std::is_base_of_v<C, T>);
        return addMethod<A...>(std::move(name), [fn](Component& c, std::span<const Value> args) {
            [&]<size_t... I>(std::index_sequence<I...>) {
                (static_cast<const C&>(c).*fn)(detail::argValue<A>(args[I])...);
            }
            (std::index_sequence_for<A...>{});
        });
    }

    // A check of what a level must supply that a field's type cannot say (a reference left
    // empty, a list too short, an index outside another list): a function of the component, or
    // a const member, returning "" when sound or what is wrong with the field named
    // ("field footSteps: needs at least two clips"). Loaders run the checks once every field is
    // set and every reference bound, and refuse the scene or template with the file, the
    // object and the component named; so the scene checker refuses it before anyone plays.
    //     t.check([](const GameControll& g) { return requireSet("player", bool(g.player)); });
    //     t.check(&Door::checkConfiguration);
    template <class F>
    requires std::is_invocable_r_v<std::string, F, const T&> TypeBuilder& check(F fn) {
        info_.checks_.push_back(
            [fn](const Component& c) -> std::string { return fn(static_cast<const T&>(c)); });
        return *this;
    }
    template <class C>
    TypeBuilder& check(std::string (C::*fn)() const) {
        static_assert(std::is_base_of_v<C, T>);
        info_.checks_.push_back(
            [fn](const Component& c) { return (static_cast<const C&>(c).*fn)(); });
        return *this;
    }

private:
    template <class... A, class F>
    TypeBuilder& addMethod(std::string name, F call) {
        info_.methods_.push_back({std::move(name), {detail::argKind<A>()...}, std::move(call)});
        return *this;
    }

    TypeInfo& info_;
};

// For checks: the problem of a reference (or anything) the level must set and did not, or "".
[[nodiscard]] inline std::string requireSet(std::string_view field, bool set) {
    if (set) return {};
    return "field " + std::string(field) + ": not set, the level must supply it";
}

template <class T>
const TypeInfo& Types::add(std::string name) {
    TypeInfo& info = const_cast<TypeInfo&>(of<T>());
    if (!info.name().empty()) return info;
    publish(info, std::move(name));
    if constexpr (requires(TypeBuilder<T> & b) { T::reflect(b); }) {
        TypeBuilder<T> builder(info);
        T::reflect(builder);
    }
    return info;
}

}  // namespace samerti
