#include "engine/scene/SceneObject.h"

#include <cstdio>
#include <cstdlib>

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

void missingComponent(const std::string& objectName, const char* typeName) {
    Log::error("object " + objectName + " has no " + typeName);
    std::fprintf(stderr, "fatal: object %s has no %s\n", objectName.c_str(), typeName);
    std::abort();
}

}  // namespace detail

}  // namespace samerti
