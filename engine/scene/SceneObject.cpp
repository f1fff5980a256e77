/*
 * Holds the parts of a scene object that are not templates: creating and attaching components,
 * looking them up by runtime type, and switching activity. The object owns its components, while
 * the World is told of each new component and each change of the active flag and acts on it.
 */
#include "engine/scene/SceneObject.h"

#include <cstdio>
#include <cstdlib>

#include <cxxabi.h>  // abi::__cxa_demangle: C++ names of types never registered

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace samerti {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->refreshActivity(*this);
}

Component* SceneObject::add(const TypeInfo& type) {
    std::unique_ptr<Component> component = type.create();
    if (!component) return nullptr;
    return &attach(std::move(component), type);
}

// The back pointers and the list entry are set before the World is told, because hooks may run
// from there and use them. The reference stays valid if a hook adds more components, since the
// list holds pointers.
Component& SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component& c = *component;
    c.object_ = this;
    c.type_ = &type;
    components_.push_back(std::move(component));
    world_->componentAttached(c);
    return c;
}

Component* SceneObject::tryGet(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->destroying_ && c->type().isA(type)) return c.get();
    return nullptr;
}

namespace detail {

void missingComponent(const std::string& owner, const std::type_info& type) {
    std::string name;
    for (const TypeInfo* info : Types::all())
        if (info->cppType() == type) name = info->name();
    // The demangled text is allocated with malloc, so it is copied into name and then freed;
    // freeing null is harmless.
    if (name.empty()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        name = status == 0 && demangled ? demangled : type.name();
        std::free(demangled);
    }
    const std::string what = owner + " has no " + name;
    Log::error(what);
    std::fprintf(stderr, "fatal: %s\n", what.c_str());
    // Never returns, which get() relies on when it dereferences its pointer afterwards.
    std::abort();
}

}  // namespace detail

}  // namespace samerti
