#pragma once
// World: the running game. It owns the scene objects, the engine services, time, the random
// generator, the assets and scene switching, and runs the frame loop.
//
// Contents: objects (create, instantiate, find, destroy, keep across loads), services,
// the frame loop.
//
// One frame, runFrame(dt):
//   1. services' beginFrame (input: virtual buttons pressed last frame report "went down" now);
//   2. pending onStart, then for each physics step the scaled time owes (fixed step, 0.02 s by
//      default, at most Time::maxStepsPerFrame): every onPhysicsStep, then services'
//      physicsStep (simulation, then trigger enter/stay/exit);
//   3. pending onStart (components created since), then every onFrame;
//   4. due routines and delayed calls, in the order they were scheduled;
//   5. services' advance (animation, navigation, audio, UI, drawing);
//   6. end-of-frame routines, services' endFrame, destroyed objects go, background scene loading
//      advances and a requested scene switch happens.
// Objects and components created during a walk join the next one; ones destroyed during a walk
// are skipped at once and removed after it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Service.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "engine/math/Vec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Meets.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Template.h"
#include "engine/scene/TypeInfo.h"

namespace samerti {

class LiveComponents;

struct WorldConfig {
    std::filesystem::path assetFolder = "assets";
    std::uint64_t seed = 1;
};

class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // -- Objects --
    // A new, active object at the origin, under `parent` or at the root of the scene.
    SceneObject& create(std::string name, Transform* parent = nullptr);
    // Builds a template at a world position and rotation. Returns nullptr, with the error
    // logged, when the template does not build (nothing of it is left behind).
    SceneObject* instantiate(const Template& tmpl, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    SceneObject* instantiate(const Asset<Template>& tmpl, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);

    // Removes the object and its descendants at the end of this frame.
    void destroy(SceneObject& object);
    // ... after `gameSeconds` of game time (held while the time scale is 0).
    void destroy(SceneObject& object, float gameSeconds);
    // ... now. Safe during a walk: the walk skips what went.
    void destroyNow(SceneObject& object);
    // Removes one component at the end of this frame.
    void destroy(Component& component);

    // Keeps the object (its root, if it is a child) when the scene changes.
    void keepAcrossLoads(SceneObject& object);

    // The first active object with this name, in creation order; nullptr if none.
    [[nodiscard]] SceneObject* find(std::string_view name) const;
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // The first T on an active object.
    template <class T>
    [[nodiscard]] T* findComponent() const;
    template <class T>
    [[nodiscard]] std::vector<T*> findComponents(bool includeInactive = false) const;
    // Every object that has joined the world, in creation order (including inactive ones).
    void forEachObject(const std::function<void(SceneObject&)>& visit) const;
    [[nodiscard]] size_t objectCount() const;

    // -- Services --
    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] Assets& assets() { return assets_; }
    [[nodiscard]] Scenes& scenes() { return *scenes_; }

    // Adds a service the world owns, constructed from (World&, args...) when it takes a World,
    // otherwise from (args...). A Service takes part in the frame loop, in the order added.
    template <class S, class... Args>
    S& addService(Args&&... args);
    // Adds a service made elsewhere (the host builds some before the world exists).
    template <class S>
    S& adoptService(std::shared_ptr<S> service);
    template <class S>
    [[nodiscard]] S* tryService() const;
    // Asking for a service the host did not add is a bug.
    template <class S>
    [[nodiscard]] S& service() const;

    // -- Services meeting components (Meets.h) --
    // From the service's constructor: joins the live T's there are, then every T as it goes live.
    template <class T>
    void meet(Meets<T>& service);
    // From the service's destructor: it hears of no T any more.
    template <class T>
    void unmeet(Meets<T>& service);

    // -- Frame loop --
    // Runs one frame of `unscaledSeconds` real time.
    void runFrame(float unscaledSeconds);
    [[nodiscard]] bool inFrame() const { return inFrame_; }

private:
    friend class Component;
    friend class SceneObject;
    friend class Scenes;
    friend class SceneBuilder;
    friend class Transform;
    struct Scheduler;
    struct HookList;

    // Object bookkeeping used by SceneObject, the builder and Scenes.
    SceneObject& makeObject(std::string name, Transform* parent, bool staged);
    void commitStaged(const std::vector<SceneObject*>& objects);
    void discardStaged(const std::vector<SceneObject*>& objects);
    void awaken(const std::vector<SceneObject*>& objects);
    void refreshActivity(SceneObject& object);
    void componentAttached(Component& component);
    void componentBecameLive(Component& component);
    void componentStoppedLive(Component& component);
    void runStarts();
    void destroyTree(SceneObject& object);
    void removeComponent(Component& component);
    void flushDestroyed();
    void unloadScene();
    void notifySceneUnloading();
    void notifySceneLoaded();
    void* serviceByType(std::type_index type) const;
    struct Meeting {
        const TypeInfo* type;
        void* service;  // a Meets<T>
        void (*join)(void* service, Component& component);
        void (*leave)(void* service, Component& component);
    };
    void addMeeting(const Meeting& meeting);
    void removeMeeting(const void* service, const TypeInfo& type);

    Time time_;
    Random random_;
    Assets assets_;
    std::unique_ptr<Scenes> scenes_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null once gone
    size_t liveObjects_ = 0;
    std::vector<Ref<SceneObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    std::vector<Ref<Component>> pendingStart_;
    std::unique_ptr<HookList> frameHooks_;
    std::unique_ptr<HookList> physicsHooks_;
    std::unique_ptr<Scheduler> scheduler_;
    struct ServiceEntry {
        std::type_index type;
        std::shared_ptr<void> owner;
        Service* phases;  // null for services without frame phases
    };
    std::vector<ServiceEntry> services_;
    std::unique_ptr<LiveComponents> live_;
    std::vector<Meeting> meetings_;
    bool inFrame_ = false;
};

template <class S, class... Args>
S& World::addService(Args&&... args) {
    std::shared_ptr<S> service;
    if constexpr (std::is_constructible_v<S, World&, Args...>)
        service = std::make_shared<S>(*this, std::forward<Args>(args)...);
    else service = std::make_shared<S>(std::forward<Args>(args)...);
    return adoptService(std::move(service));
}

template <class S>
S& World::adoptService(std::shared_ptr<S> service) {
    Service* phases = nullptr;
    if constexpr (std::is_base_of_v<Service, S>) phases = service.get();
    S& ref = *service;
    services_.push_back({std::type_index(typeid(S)), std::move(service), phases});
    return ref;
}

template <class T>
void World::meet(Meets<T>& service) {
    addMeeting(
        {&Types::of<T>(), static_cast<void*>(&service),
         [](void* s, Component& c) { static_cast<Meets<T>*>(s)->join(static_cast<T&>(c)); },
         [](void* s, Component& c) { static_cast<Meets<T>*>(s)->leave(static_cast<T&>(c)); }});
}

template <class T>
void World::unmeet(Meets<T>& service) {
    removeMeeting(static_cast<const void*>(&service), Types::of<T>());
}

template <class S>
S* World::tryService() const {
    return static_cast<S*>(serviceByType(std::type_index(typeid(S))));
}

template <class S>
S& World::service() const {
    S* s = tryService<S>();
    if (!s) detail::missingComponent("the world", typeid(S));
    return *s;
}

template <class T>
T* World::findComponent() const {
    for (const auto& o : objects_)
        if (o && !o->staged_ && o->activeInHierarchy())
            if (T* t = o->tryGet<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::findComponents(bool includeInactive) const {
    std::vector<T*> all;
    for (const auto& o : objects_)
        if (o && !o->staged_ && (includeInactive || o->activeInHierarchy()))
            for (T* t : o->getAll<T>()) all.push_back(t);
    return all;
}

}  // namespace samerti
