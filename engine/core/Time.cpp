/*
 * Turns each frame's real length into scaled game time and a count of physics steps, carrying the
 * remainder over.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace samerti {

void Time::setFixedDeltaTime(float seconds) { fixedDeltaTime_ = std::max(seconds, 0.0001f); }

void Time::setTimeScale(float scale) { timeScale_ = std::max(scale, 0.0f); }

int Time::beginFrame(float unscaledSeconds) {
    ++frameCount_;
    unscaledDeltaTime_ = std::max(unscaledSeconds, 0.0f);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    unscaledTime_ += unscaledDeltaTime_;
    time_ += deltaTime_;

    accumulator_ += deltaTime_;
    // A small tolerance keeps 0.02 s frames from owing 0 steps and then 2 through rounding.
    const double step = fixedDeltaTime_;
    int steps = 0;
    // With a 0.02 step, a 0.05 s frame runs 2 steps and carries about 0.01.
    while (accumulator_ + 1e-7 >= step && steps < maxStepsPerFrame_) {
        accumulator_ -= step;
        ++steps;
    }
    // At the limit, a remainder of up to one step is still kept.
    if (steps == maxStepsPerFrame_ && accumulator_ > step) accumulator_ = 0;
    return steps;
}

void Time::beginPhysicsStep() {
    inPhysicsStep_ = true;
    fixedTime_ += fixedDeltaTime_;
}

void Time::endPhysicsStep() { inPhysicsStep_ = false; }

}  // namespace samerti
