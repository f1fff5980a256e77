#pragma once
// Private to engine/scene: the World's scheduler of routines, delayed calls and delayed
// destruction. Tasks run in the order they were scheduled (a routine that waits again takes a new
// place); each is owned by a component or an object through its handle and ends with it.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/World.h"

namespace samerti {

struct World::Scheduler {
    enum class Kind { Routine, Call, Destroy };
    struct Task {
        Kind kind;
        detail::HandleId owner;   // the component (routines, calls) or the object (destroy)
        std::string name;         // routine name or operation name
        std::vector<Value> args;  // a call's arguments
        Routine::Handle routine;
        detail::Wait wait;
        double wakeAt = 0;
        std::int64_t issuedFrame = 0;
        std::uint64_t seq = 0;
        bool dead = false;
        bool running = false;
    };

    World& world;
    std::vector<std::unique_ptr<Task>> tasks;
    std::uint64_t nextSeq = 1;
    bool dirty = false;

    explicit Scheduler(World& w) : world(w) {}
    ~Scheduler() {
        for (auto& t : tasks)
            if (t->routine) t->routine.destroy();
    }

    void arm(Task& t, detail::Wait wait) {
        t.wait = wait;
        t.issuedFrame = world.time_.frameCount();
        t.seq = nextSeq++;
        const double now = wait.kind == detail::WaitKind::RealSeconds ? world.time_.unscaledTime()
                                                                      : world.time_.time();
        t.wakeAt = now + std::max(0.0, wait.seconds);
    }

    bool due(const Task& t, bool endOfFrame) const {
        if (t.dead) return false;
        if (t.wait.kind == detail::WaitKind::EndOfFrame) return endOfFrame;
        if (endOfFrame || t.issuedFrame >= world.time_.frameCount()) return false;
        constexpr double kSlack = 1e-6;  // sums of float frame lengths fall a hair short
        switch (t.wait.kind) {
        case detail::WaitKind::NextFrame: return true;
        case detail::WaitKind::GameSeconds: return world.time_.time() + kSlack >= t.wakeAt;
        case detail::WaitKind::RealSeconds: return world.time_.unscaledTime() + kSlack >= t.wakeAt;
        case detail::WaitKind::EndOfFrame: return false;
        }
        return false;
    }

    void kill(Task& t) {
        if (t.dead) return;
        t.dead = true;
        dirty = true;
        if (t.routine && !t.running) {
            t.routine.destroy();
            t.routine = {};
        }
    }

    // Runs a routine until its next wait; it ends when it returns, is stopped, or loses its
    // owner while running.
    void resume(Task& t) {
        t.running = true;
        t.routine.resume();
        t.running = false;
        if (t.dead || t.routine.done() || !detail::HandleTable::resolve(t.owner)) {
            t.dead = false;  // let kill() destroy the frame now that it is not running
            kill(t);
            return;
        }
        arm(t, t.routine.promise().wait);
    }

    void start(Component& owner, std::string_view name, Routine routine) {
        auto task = std::make_unique<Task>();
        task->kind = Kind::Routine;
        task->owner = owner.handleId();
        task->name = std::string(name);
        task->routine = routine.release();
        Task& t = *task;
        tasks.push_back(std::move(task));
        resume(t);
    }

    void schedule(Kind kind, detail::HandleId owner, std::string_view name, double seconds,
                  std::vector<Value> args = {}) {
        auto task = std::make_unique<Task>();
        task->kind = kind;
        task->owner = owner;
        task->name = std::string(name);
        task->args = std::move(args);
        arm(*task, {detail::WaitKind::GameSeconds, seconds});
        tasks.push_back(std::move(task));
    }

    void run(Task& t) {
        Component* owner = nullptr;
        switch (t.kind) {
        case Kind::Routine:
            if (!detail::HandleTable::resolve(t.owner)) return kill(t);
            resume(t);
            return;
        case Kind::Call: {
            kill(t);
            owner = static_cast<Component*>(detail::HandleTable::resolve(t.owner));
            if (!owner) return;
            if (const MethodInfo* m = owner->type().method(t.name)) {
                const std::vector<Value> args = std::move(t.args);
                m->call(*owner, args);
            }
            return;
        }
        case Kind::Destroy:
            kill(t);
            if (auto* o = static_cast<SceneObject*>(detail::HandleTable::resolve(t.owner)))
                world.destroy(*o);
            return;
        }
    }

    void runDue(bool endOfFrame) {
        std::vector<Task*> ready;
        for (auto& t : tasks)
            if (due(*t, endOfFrame)) ready.push_back(t.get());
        // Tasks are kept in scheduling order except that re-armed ones take a new number.
        std::sort(ready.begin(), ready.end(), [](Task* a, Task* b) { return a->seq < b->seq; });
        for (Task* t : ready)
            if (!t->dead) run(*t);
        compact();
    }

    void compact() {
        if (!dirty) return;
        std::erase_if(tasks, [](const std::unique_ptr<Task>& t) { return t->dead && !t->running; });
        dirty = false;
    }

    static bool sameHandle(detail::HandleId a, detail::HandleId b) {
        return a.index == b.index && a.generation == b.generation;
    }

    // Ends the owner's tasks of `kind`: those named `name`, or all of them when it is null.
    void killOwned(Kind kind, detail::HandleId owner, const std::string_view* name) {
        for (auto& t : tasks)
            if (!t->dead && t->kind == kind && sameHandle(t->owner, owner) &&
                (!name || t->name == *name))
                kill(*t);
    }

    [[nodiscard]] bool hasOwned(Kind kind, detail::HandleId owner, std::string_view name) const {
        for (const auto& t : tasks)
            if (!t->dead && t->kind == kind && sameHandle(t->owner, owner) && t->name == name)
                return true;
        return false;
    }
};

}  // namespace samerti
