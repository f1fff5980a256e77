/*
 * Runs objects and components from creation through activation, hooks and the frame loop to
 * removal. A new object is appended to objects_, possibly staged. Its components then pass through
 * componentAttached and componentBecameLive, wait in pendingStart_ for runStarts, and enter a
 * HookList if they override onFrame or onPhysicsStep. Removal goes back through
 * componentStoppedLive and destroyTree. A hook may create, disable or destroy things while a loop
 * here is still running, so many loops go by index or over copied Refs and check again after each
 * hook.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/LiveComponents.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Scheduler.h"

namespace samerti {

// ---------------------------------------------------------------------------------------------
// Walk lists: the components that override onFrame (or onPhysicsStep) and are live and started.

struct World::HookList {
    int which;  // 0 frame, 1 physics step
    std::vector<Component*> entries;
    bool holes = false;

    // The component stores its own index for each list, negative when it is not listed, so adding
    // twice does nothing and remove needs no search.
    void add(Component& c) {
        if (c.hookSlot_[which] >= 0) return;
        c.hookSlot_[which] = int(entries.size());
        entries.push_back(&c);
    }
    // Leaves a null instead of erasing, because a walk may be in progress and the indices of the
    // other entries must not shift under it.
    void remove(Component& c) {
        const int slot = c.hookSlot_[which];
        if (slot < 0) return;
        entries[size_t(slot)] = nullptr;
        c.hookSlot_[which] = -1;
        holes = true;
    }
    // Entries added during the walk wait for the next one; removed ones are skipped at once.
    template <class F>
    void walk(F&& f) {
        // The count is fixed up front and entries are reached by index, since a hook that adds a
        // component can make the vector reallocate.
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i)
            if (Component* c = entries[i]) f(*c);
        compact();
    }
    // Closes the gaps in order and renumbers the slots: [A, null, C] becomes [A, C], with C's slot
    // going from 2 to 1. A stale slot would make a later remove clear the wrong entry.
    void compact() {
        if (!holes) return;
        size_t out = 0;
        for (Component* c : entries)
            if (c) {
                c->hookSlot_[which] = int(out);
                entries[out++] = c;
            }
        entries.resize(out);
        holes = false;
    }
};

// ---------------------------------------------------------------------------------------------

World::World(WorldConfig config)
    : random_(config.seed),
      assets_(config.assetFolder),
      scenes_(std::make_unique<Scenes>(*this)),
      frameHooks_(std::make_unique<HookList>(HookList{0, {}, false})),
      physicsHooks_(std::make_unique<HookList>(HookList{1, {}, false})),
      scheduler_(std::make_unique<Scheduler>(*this)),
      live_(std::make_unique<LiveComponents>()) {
    registerTemplateLoader(assets_);
}

World::~World() {
    // A scene still being built in the background goes before anything else: its staged objects
    // belong to no scene yet, and no hook of theirs has run. A fresh Scenes serves whatever the
    // objects' last hooks ask of it.
    scenes_ = std::make_unique<Scenes>(*this);
    // Objects go first, with their hooks, while the services they talk to still exist. The
    // roots are listed first: destroyTree may compact objects_ while we walk.
    std::vector<Ref<SceneObject>> roots;
    // Held as Refs, since a hook run for one root may destroy another before its turn.
    for (auto& o : objects_)
        if (o && !o->transform().parent()) roots.emplace_back(o.get());
    for (auto& r : roots)
        if (r) destroyTree(*r);
    flushDestroyed();
    // The scheduler outlives the hooks above because they can still reach it, through a delayed
    // destroy or a change of activity.
    scheduler_.reset();
    // Frees what is left, such as objects the last hooks created. Services then go one by one,
    // last added first, while meetings_ still exists for the unmeet calls in their destructors.
    objects_.clear();
    while (!services_.empty()) services_.pop_back();
}

// The object starts inactive as far as the hierarchy goes, and refreshActivity works out the real
// state. Under a staged parent it is staged too, and then stays inactive until commitStaged.
SceneObject& World::create(std::string name, Transform* parent) {
    SceneObject& o = makeObject(std::move(name), parent, false);
    refreshActivity(o);
    return o;
}

SceneObject& World::makeObject(std::string name, Transform* parent, bool staged) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *object;
    o.staged_ = staged || (parent && parent->object().staged_);
    // slot_ must equal the object's index in objects_, as destroyTree and discardStaged free
    // through it.
    o.slot_ = objects_.size();
    objects_.push_back(std::move(object));
    ++liveObjects_;
    if (parent) {
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
    }
    return o;
}

// Parents must come before their children in the list: the second pass reads the parent's
// activeInHierarchy_, which has to be settled by then. No hooks run here; awaken does that
// afterwards.
void World::commitStaged(const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) o->staged_ = false;
    // Every object of the batch counts as active before any hook runs, so onCreate can find
    // objects that come later in the file.
    for (SceneObject* o : objects) {
        const Transform* parent = o->transform_.parent();
        o->activeInHierarchy_ = o->activeSelf_ && (!parent || parent->object().activeInHierarchy_);
    }
}

void World::awaken(const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) {
        if (!o->activeInHierarchy_) continue;
        Ref<SceneObject> alive(o);
        // The size is read again on each turn, so components added by a hook are visited too. The
        // loop ends early if a hook destroys or deactivates the object.
        for (size_t i = 0; i < o->components_.size() && alive && o->activeInHierarchy_; ++i)
            componentAttached(*o->components_[i]);
    }
}

// Goes backwards so that objects built later are freed first. No hooks are called, and the emptied
// slots stay null in objects_ until destroyTree next compacts it.
void World::discardStaged(const std::vector<SceneObject*>& objects) {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        SceneObject* o = *it;
        o->transform_.detachFromParent();
        for (Transform* child : o->transform_.children_) child->parent_ = nullptr;
        o->transform_.children_.clear();
        const size_t slot = o->slot_;
        objects_[slot].reset();
        --liveObjects_;
    }
}

// Applies a change of activity to the object, then to its children. When the result is unchanged
// the whole subtree is left alone: switching on an object under an inactive parent computes false
// again and returns.
void World::refreshActivity(SceneObject& o) {
    if (o.staged_) return;
    const Transform* parent = o.transform_.parent();
    const bool active = o.activeSelf_ && (!parent || parent->object().activeInHierarchy_);
    if (active == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = active;
    Ref<SceneObject> alive(&o);
    for (size_t i = 0; i < o.components_.size() && alive; ++i) {
        Component& c = *o.components_[i];
        if (c.destroying_) continue;
        if (active && o.activeInHierarchy_) {
            componentAttached(c);
        } else if (!active) {
            if (c.live_) componentStoppedLive(c);
            // Outside the live_ test, so a disabled component's routines are ended as well when
            // its object goes inactive.
            scheduler_->killOwned(Scheduler::Kind::Routine, c.handleId(), nullptr);
        }
    }
    if (!alive) return;
    // The children are copied as Refs because the hooks they run may reparent or destroy their
    // siblings.
    std::vector<Ref<SceneObject>> children;
    for (Transform* child : o.transform_.children_) children.emplace_back(&child->object());
    for (auto& child : children)
        if (child) refreshActivity(*child);
}

// A component on an object that is (now) active: onCreate once, then onEnable if enabled.
void World::componentAttached(Component& c) {
    SceneObject& o = *c.object_;
    if (o.staged_ || !o.activeInHierarchy_ || c.destroying_) return;
    Ref<Component> alive(&c);
    if (!c.created_) {
        // Set before the call, so that onCreate cannot run twice if it changes the object's
        // activity and leads back here.
        c.created_ = true;
        c.onCreate();
        if (!alive) return;
    }
    // Everything is tested afresh, as onCreate may have disabled the component, made it live
    // already or deactivated the object.
    if (c.enabled_ && !c.live_ && o.activeInHierarchy_) componentBecameLive(c);
}

// Services hear of the component before its own onEnable runs. Both may disable or destroy it,
// hence the checks after each step.
void World::componentBecameLive(Component& c) {
    if (c.live_ || c.destroying_) return;
    c.live_ = true;
    Ref<Component> alive(&c);
    live_->add(c);
    for (size_t i = 0; i < meetings_.size() && alive && c.live_; ++i)
        if (c.type().isA(*meetings_[i].type)) meetings_[i].join(meetings_[i].service, c);
    if (!alive || !c.live_) return;
    c.onEnable();
    if (!alive || !c.live_) return;
    if (!c.started_) {
        // Walk lists wait for runStarts, so onFrame and onPhysicsStep cannot come before onStart.
        // Disabling and enabling before the start can queue a component twice; the started_ test
        // there drops the second.
        pendingStart_.emplace_back(&c);
        return;
    }
    const HookMask hooks = c.type().hooks();
    if (hooks.frame) frameHooks_->add(c);
    if (hooks.physicsStep) physicsHooks_->add(c);
}

// The flag drops first, so a nested call returns at once. The component leaves the walk lists
// before onDisable, but services get leave only after it.
void World::componentStoppedLive(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    frameHooks_->remove(c);
    physicsHooks_->remove(c);
    c.onDisable();
    live_->remove(c);
    for (size_t i = 0; i < meetings_.size(); ++i)
        if (c.type().isA(*meetings_[i].type)) meetings_[i].leave(meetings_[i].service, c);
}

void World::addMeeting(const Meeting& meeting) {
    meetings_.push_back(meeting);
    // The list can still hold a component whose onDisable is running, as it is taken off
    // afterwards; the live_ test skips it.
    live_->forEachOf(*meeting.type, [&](Component& c) {
        if (c.live_) meeting.join(meeting.service, c);
    });
}

void World::removeMeeting(const void* service, const TypeInfo& type) {
    std::erase_if(meetings_,
                  [&](const Meeting& m) { return m.service == service && m.type == &type; });
}

// Repeats until the queue is empty, so components that go live during an onStart are started in
// the same call. One that is disabled when its turn comes is dropped, and is queued again when it
// next goes live.
void World::runStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (Ref<Component>& ref : batch) {
            Component* c = ref.get();
            if (!c || c->started_ || !c->live_) continue;
            c->started_ = true;
            c->onStart();
            if (!ref || !c->live_) continue;
            const HookMask hooks = c->type().hooks();
            if (hooks.frame) frameHooks_->add(*c);
            if (hooks.physicsStep) physicsHooks_->add(*c);
        }
    }
}

SceneObject* World::instantiate(const Template& tmpl, Vec3 position, Quat rotation,
                                Transform* parent) {
    SceneBuilder builder(*this, "template " + tmpl.file());
    SceneObject* root = builder.buildObject(tmpl.object(), parent);
    if (!root || !builder.finish()) {
        Log::error(builder.error());
        builder.discard();
        return nullptr;
    }
    // Placed before awaken, so that onCreate and onEnable already see the final position and
    // rotation.
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    commitStaged(builder.objects());
    awaken(builder.objects());
    return root;
}

SceneObject* World::instantiate(const Asset<Template>& tmpl, Vec3 position, Quat rotation,
                                Transform* parent) {
    if (!tmpl) {
        Log::error("instantiate: no template given");
        return nullptr;
    }
    return instantiate(*tmpl, position, rotation, parent);
}

// Marks the object at once, which hides it from find and the tag searches, but frees it only in
// flushDestroyed. Its descendants are not marked until destroyTree reaches them.
void World::destroy(SceneObject& object) {
    if (object.destroying_) return;
    object.destroying_ = true;
    pendingDestroy_.emplace_back(&object);
}

void World::destroy(SceneObject& object, float gameSeconds) {
    scheduler_->schedule(Scheduler::Kind::Destroy, object.handleId(), "destroy", gameSeconds);
}

void World::destroyNow(SceneObject& object) { destroyTree(object); }

// From here on the component cannot go live again, but if it is live now it keeps running until
// flushDestroyed.
void World::destroy(Component& component) {
    if (component.destroying_) return;
    component.destroying_ = true;
    pendingComponentDestroy_.emplace_back(&component);
}

void World::destroyTree(SceneObject& root) {
    // Disable and destroy hooks run for the whole tree, top down, before anything is freed.
    std::vector<SceneObject*> tree;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        // Pushed in reverse so they pop in order: a root with children A and B is listed as root,
        // A, A's descendants, B.
        for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
            stack.push_back(&(*it)->object());
    }
    std::vector<Ref<SceneObject>> refs(tree.begin(), tree.end());
    for (Ref<SceneObject>& ref : refs) {
        SceneObject* o = ref.get();
        if (!o) continue;
        o->destroying_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.live_) componentStoppedLive(c);
        }
    }
    for (Ref<SceneObject>& ref : refs) {
        SceneObject* o = ref.get();
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_) {
                // Cleared first so onDestroy runs once. A component that never had onCreate gets
                // no onDestroy.
                c.created_ = false;
                c.onDestroy();
            }
        }
    }
    // Free bottom up; Refs to every part read empty from here on.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        SceneObject* o = it->get();
        if (!o) continue;
        // A hook may have put a component back on a walk list, and a pointer to a freed component
        // must not stay there.
        for (auto& c : o->components_) {
            frameHooks_->remove(*c);
            physicsHooks_->remove(*c);
        }
        o->transform_.detachFromParent();
        // Children still attached were added by hooks after the tree was listed. They become roots
        // instead of pointing at a freed parent.
        for (Transform* child : o->transform_.children_) child->parent_ = nullptr;
        o->transform_.children_.clear();
        const size_t slot = o->slot_;
        objects_[slot].reset();
        --liveObjects_;
    }
    // Compacts once more than half the slots are empty: with 100 slots, 49 live objects trigger it
    // (98 < 100) and 50 do not. Creation order is kept, and each slot_ is renumbered to match.
    if (objects_.size() > 64 && liveObjects_ * 2 < objects_.size()) {
        std::erase(objects_, nullptr);
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    }
}

void World::removeComponent(Component& c) {
    if (c.live_) componentStoppedLive(c);
    if (c.created_) {
        c.created_ = false;
        c.onDestroy();
    }
    frameHooks_->remove(c);
    physicsHooks_->remove(c);
    // Taken before the erase, which frees c.
    SceneObject& o = *c.object_;
    std::erase_if(o.components_,
                  [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

// Loops because the destroy hooks may queue further objects or components. Each queue is moved out
// first, so those additions go to a fresh one.
void World::flushDestroyed() {
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        std::vector<Ref<Component>> components = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& c : components)
            if (c) removeComponent(*c);
        std::vector<Ref<SceneObject>> objects = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& o : objects)
            if (o) destroyTree(*o);
    }
}

// Spares staged objects, which have not joined the world yet, and trees whose root is marked
// kept_.
void World::unloadScene() {
    std::vector<Ref<SceneObject>> roots;
    for (auto& o : objects_)
        if (o && !o->staged_ && !o->kept_ && !o->transform_.parent()) roots.emplace_back(o.get());
    for (auto& r : roots)
        if (r) destroyTree(*r);
    flushDestroyed();
}

void World::keepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.transform().root().object();
    // unloadScene looks at kept_ on roots only, so marking a child would have no effect.
    root.kept_ = true;
}

SceneObject* World::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && !o->staged_ && o->activeInHierarchy_ && !o->destroying_ && o->name_ == name)
            return o.get();
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && !o->staged_ && o->activeInHierarchy_ && !o->destroying_ && o->tag_ == tag)
            return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> all;
    for (const auto& o : objects_)
        if (o && !o->staged_ && o->activeInHierarchy_ && !o->destroying_ && o->tag_ == tag)
            all.push_back(o.get());
    return all;
}

// Visits a copied list, so the visitor may create or destroy objects: new ones are not visited,
// and freed ones are skipped.
void World::forEachObject(const std::function<void(SceneObject&)>& visit) const {
    std::vector<Ref<SceneObject>> all;
    for (const auto& o : objects_)
        if (o && !o->staged_) all.emplace_back(o.get());
    for (auto& o : all)
        if (o) visit(*o);
}

// Counts afresh because liveObjects_ includes staged objects.
size_t World::objectCount() const {
    size_t n = 0;
    for (const auto& o : objects_)
        if (o && !o->staged_) ++n;
    return n;
}

// Matches the exact type a service was added as, so asking for its base class finds nothing. If a
// type was added twice, the first one wins.
void* World::serviceByType(std::type_index type) const {
    for (const ServiceEntry& s : services_)
        if (s.type == type) return s.owner.get();
    return nullptr;
}

void World::runFrame(float unscaledSeconds) {
    inFrame_ = true;
    const int steps = time_.beginFrame(unscaledSeconds);
    for (ServiceEntry& s : services_)
        if (s.phases) s.phases->beginFrame(unscaledSeconds);

    runStarts();
    // There may be no steps at all in a short frame. A component created in the first of three
    // steps gets neither onStart nor onPhysicsStep in the other two, as starts run again only
    // after the loop.
    for (int i = 0; i < steps; ++i) {
        time_.beginPhysicsStep();
        physicsHooks_->walk([](Component& c) { c.onPhysicsStep(); });
        for (ServiceEntry& s : services_)
            if (s.phases) s.phases->physicsStep(time_.fixedDeltaTime());
        time_.endPhysicsStep();
    }

    runStarts();
    frameHooks_->walk([](Component& c) { c.onFrame(); });

    scheduler_->runDue(false);

    for (ServiceEntry& s : services_)
        if (s.phases) s.phases->advance(time_.deltaTime());

    scheduler_->runDue(true);
    for (ServiceEntry& s : services_)
        if (s.phases) s.phases->endFrame();
    // Destroyed objects go before the scenes' turn, so a scene switch does not meet objects still
    // waiting to be removed.
    flushDestroyed();
    scenes_->endFrame();
    inFrame_ = false;
}

void World::notifySceneUnloading() {
    for (ServiceEntry& s : services_)
        if (s.phases) s.phases->sceneUnloading();
}

void World::notifySceneLoaded() {
    for (ServiceEntry& s : services_)
        if (s.phases) s.phases->sceneLoaded();
}

}  // namespace samerti
