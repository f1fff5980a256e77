// Routines and the component operations that start, stop and ask about routines and delayed
// calls, all through the World's scheduler.

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/World.h"

namespace samerti {

// Runs while the exception is still being handled, so the bare rethrow picks it up again and lets
// it be sorted by type for the log. Returning normally sends the coroutine to its final suspend
// point, so the error ends this routine and goes no further up to whoever resumed it.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("a routine ended with an error: ") + e.what());
    } catch (...) {
        Log::error("a routine ended with an unknown error");
    }
}

// The frame held so far is destroyed before the other's is taken over. Without the self check,
// assigning a routine to itself would destroy its frame and keep a dangling handle.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

// The handle is empty after a move or release(), so only a routine still holding its coroutine
// destroys the frame here.
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Component::startRoutine(std::string_view name, Routine routine) {
    // A refused routine has run none of its body, since it starts suspended; its frame goes with
    // the by-value parameter.
    if (!object_->activeInHierarchy() || destroying_) {
        Log::warning("routine " + std::string(name) + " not started: object " + object_->name() +
                     " is inactive");
        return;
    }
    world().scheduler_->start(*this, name, std::move(routine));
}

void Component::stopRoutine(std::string_view name) {
    // Passing a name ends the routines so named; the null pointer in stopAllRoutines() stands for
    // every name.
    world().scheduler_->killOwned(World::Scheduler::Kind::Routine, handleId(), &name);
}

void Component::stopAllRoutines() {
    world().scheduler_->killOwned(World::Scheduler::Kind::Routine, handleId(), nullptr);
}

bool Component::isRoutineRunning(std::string_view name) const {
    return world().scheduler_->hasOwned(World::Scheduler::Kind::Routine, handleId(), name);
}

void Component::callLater(std::string_view method, float seconds, std::vector<Value> args) {
    const MethodInfo* m = type().method(method);
    const std::string who = (type().name().empty() ? std::string("component") : type().name()) +
                            " on " + object_->name();
    if (!m) {
        Log::error("callLater: " + who + " has no operation " + std::string(method));
        return;
    }
    // The counts are compared first, which keeps the index valid for both lists. Kinds must be
    // equal, with no conversion, so a mismatch is reported at the request and nothing is
    // scheduled.
    bool matches = m->params.size() == args.size();
    for (size_t i = 0; matches && i < args.size(); ++i) matches = m->params[i] == kindOf(args[i]);
    if (!matches) {
        std::string wanted;
        for (ValueKind k : m->params)
            wanted += (wanted.empty() ? "" : ", ") + std::string(valueKindName(k));
        Log::error("callLater: " + who + ": " + std::string(method) + " takes (" + wanted + ")");
        return;
    }
    world().scheduler_->schedule(World::Scheduler::Kind::Call, handleId(), method, seconds,
                                 std::move(args));
}

void Component::cancelCalls(std::string_view method) {
    world().scheduler_->killOwned(World::Scheduler::Kind::Call, handleId(), &method);
}

void Component::cancelAllCalls() {
    world().scheduler_->killOwned(World::Scheduler::Kind::Call, handleId(), nullptr);
}

bool Component::isCallPending(std::string_view method) const {
    return world().scheduler_->hasOwned(World::Scheduler::Kind::Call, handleId(), method);
}

}  // namespace samerti
