#pragma once
// SceneObject: a named thing in a scene, with a tag, a layer, an active flag, one Transform and
// its components. Objects belong to their World; create them with World::create or from a
// Template, remove them with World::destroy. Hold them elsewhere as Ref<SceneObject>.
//
// Activity is inherited: an object is active in the hierarchy when it and every ancestor are
// active. Deactivating an object disables its components' per-frame hooks (onDisable runs) and
// ends their routines; activating it again runs onEnable (and onCreate the first time).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeInfo.h"

namespace samerti {

class World;

class SceneObject : public detail::Handled {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();

    [[nodiscard]] World& world() const { return *world_; }
    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }  // "Untagged" by default
    void setTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }
    [[nodiscard]] int layer() const { return layer_; }  // 0 to 31
    void setLayer(int layer);

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Marked to go at the end of the frame (it still works until then).
    [[nodiscard]] bool isDestroying() const { return destroying_; }
    // Kept when the scene changes (see World::keepAcrossLoads).
    [[nodiscard]] bool keptAcrossLoads() const { return kept_; }

    // -- Components --
    // Adds a component; on an object active in the hierarchy its onCreate and onEnable run now.
    template <class T>
    T& add();
    // Adds a component of a registered type; nullptr if the type cannot be created.
    Component* add(const TypeInfo& type);

    // The first component that is a T, or nullptr.
    template <class T>
    [[nodiscard]] T* tryGet() const;
    // The first component that is a T; asking for one that is not there is a bug.
    template <class T>
    [[nodiscard]] T& get() const;
    template <class T>
    [[nodiscard]] std::vector<T*> getAll() const;
    // The first T on this object or its descendants (active ones unless includeInactive).
    template <class T>
    [[nodiscard]] T* tryGetInChildren(bool includeInactive = false) const;
    // The first T on this object or its ancestors.
    template <class T>
    [[nodiscard]] T* tryGetInParent() const;
    // The first component whose type is `type` or derives from it.
    [[nodiscard]] Component* tryGet(const TypeInfo& type) const;

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const {
        return components_;
    }

private:
    friend class World;
    friend class Component;
    friend class SceneBuilder;
    Component& attach(std::unique_ptr<Component> component, const TypeInfo& type);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object joins the world
    bool staged_ = false;             // built by a loader, hooks not yet run
    bool destroying_ = false;
    bool kept_ = false;
    size_t slot_ = 0;  // place in the world's object list
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T& SceneObject::add() {
    static_assert(std::is_base_of_v<Component, T>, "add<T>: T must be a Component");
    return static_cast<T&>(attach(std::make_unique<T>(), Types::of<T>()));
}

template <class T>
T* SceneObject::tryGet() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
}

template <class T>
T& SceneObject::get() const {
    T* t = tryGet<T>();
    if (!t) detail::missingComponent("object " + name_, typeid(T));
    return *t;
}

template <class T>
std::vector<T*> SceneObject::getAll() const {
    std::vector<T*> all;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) all.push_back(t);
    return all;
}

template <class T>
T* SceneObject::tryGetInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = tryGet<T>()) return t;
    for (Transform* child : transform_.children())
        if (T* t = child->object().tryGetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* SceneObject::tryGetInParent() const {
    for (const Transform* at = &transform_; at; at = at->parent())
        if (T* t = at->object().tryGet<T>()) return t;
    return nullptr;
}

}  // namespace samerti
