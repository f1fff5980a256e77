#pragma once
// TypeInfo: what the engine knows of a component class: its name, how to make one, its fields
// (set by name from scene files and templates) and its operations (called by name from event
// lists, delayed calls and clip events). Each component class describes itself once, in a static
// reflect() next to the class (see Reflect.h), and is registered under its name with Types::add.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Value.h"

namespace samerti {

class Component;
class FieldReader;

// How a component class differs from the base in the hooks the frame loop walks.
struct HookMask {
    bool frame = false;
    bool physicsStep = false;
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // for messages: "int", "list of float", "Door reference"
    std::function<void(Component&, const nlohmann::json&, FieldReader&)> read;
};

struct MethodInfo {
    std::string name;
    std::vector<ValueKind> params;
    std::function<void(Component&, std::span<const Value>)> call;
};

// Checks a built component's configuration (see TypeBuilder::check): "" when sound, otherwise
// what is wrong, naming the field ("field footSteps: needs at least two clips").
using ConfigCheck = std::function<std::string(const Component&)>;

class TypeInfo {
public:
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const FieldInfo* field(std::string_view name) const;
    [[nodiscard]] const MethodInfo* method(std::string_view name) const;
    [[nodiscard]] std::span<const FieldInfo> fields() const { return fields_; }
    [[nodiscard]] std::span<const MethodInfo> methods() const { return methods_; }
    [[nodiscard]] HookMask hooks() const { return hooks_; }
    [[nodiscard]] bool canCreate() const { return bool(factory_); }
    // A new component of this type, or nullptr for abstract types.
    [[nodiscard]] std::unique_ptr<Component> create() const;
    // This type or one it derives from (as declared with TypeBuilder::base).
    [[nodiscard]] bool isA(const TypeInfo& other) const;
    [[nodiscard]] const std::type_info& cppType() const { return *cppType_; }
    // What is wrong with a component's configuration once a scene or template has set its
    // fields and bound its references: the first problem this type's checks find (a base
    // class's first), or "" when sound or when no check is declared.
    [[nodiscard]] std::string checkConfiguration(const Component& component) const;

private:
    template <class T>
    friend class TypeBuilder;
    friend class Types;

    std::string name_;
    const std::type_info* cppType_ = nullptr;
    const TypeInfo* base_ = nullptr;
    std::function<std::unique_ptr<Component>()> factory_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::vector<ConfigCheck> checks_;
    HookMask hooks_;
};

// The registry of component types, shared by every World in the process. Process-wide on
// purpose: a component type is C++ code, the same in every world, and registering each once at
// start-up lets scene files, templates and the scene checker name types before any World exists.
// It holds no per-world state; everything that does belongs to the World.
class Types {
public:
    // Registers T under `name`, running its static reflect(TypeBuilder<T>&), and returns its
    // description (declared in Reflect.h). Registering a class again changes nothing.
    template <class T>
    static const TypeInfo& add(std::string name);
    // The description of T. A class never registered gets an unnamed one with no fields on
    // first use (components made only in code, as in tests).
    template <class T>
    [[nodiscard]] static const TypeInfo& of();
    [[nodiscard]] static const TypeInfo* find(std::string_view name);
    [[nodiscard]] static std::vector<const TypeInfo*> all();  // in the order of registration

private:
    // The entry for a C++ class, made on first use.
    static TypeInfo& entry(const std::type_info& type, HookMask hooks,
                           std::function<std::unique_ptr<Component>()> factory);
    static void publish(TypeInfo& info, std::string name);
};

namespace detail {
// Ends the program over a bug: `owner` ("object Door3", "the world") has no `type` that the code
// took for granted. The message names the type as scene files do when it is registered, else by
// its C++ name.
[[noreturn]] void missingComponent(const std::string& owner, const std::type_info& type);

template <class T>
HookMask hookMaskOf() {
    // A class that overrides a hook names it with its own class type; one that does not,
    // with Component's.
    return {!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>,
            !std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>};
}
}  // namespace detail

template <class T>
const TypeInfo& Types::of() {
    static TypeInfo& info = *[] {
        // Abstract classes get no factory, so canCreate() tells them apart.
        std::function<std::unique_ptr<Component>()> factory;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            factory = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        return &entry(typeid(T), detail::hookMaskOf<T>(), std::move(factory));
    }();
    return info;
}

}  // namespace samerti
