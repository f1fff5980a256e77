#pragma once
// Game time as the frame loop keeps it. All lengths are seconds.
//
// Game time is scaled: at a time scale of 0 it stands still, physics steps stop and game-time
// waits hold. Real time (the unscaled clock) always runs; in the headless host it is the sum of
// the fixed frame lengths, in the windowed host the wall clock.

#include <cstdint>

namespace samerti {

class Time {
public:
    // Length of this frame in game time (scaled). Inside a physics step: the fixed step.
    [[nodiscard]] float deltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
    // Length of this frame in real time.
    [[nodiscard]] float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Game time since start, the sum of scaled frame lengths.
    [[nodiscard]] double time() const { return time_; }
    // Real time since start.
    [[nodiscard]] double unscaledTime() const { return unscaledTime_; }
    // Game time of the physics step being run (or of the last one).
    [[nodiscard]] double fixedTime() const { return fixedTime_; }

    // Fixed physics step, > 0; 0.02 unless a scene or the host changes it.
    [[nodiscard]] float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float seconds);

    // >= 0; 1 is normal speed, 0 stops game time.
    [[nodiscard]] float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);

    // Frames begun since start; the first frame is number 1.
    [[nodiscard]] std::int64_t frameCount() const { return frameCount_; }
    [[nodiscard]] bool inPhysicsStep() const { return inPhysicsStep_; }

    // Physics steps a single frame may run at most; a long stall drops the rest of the debt
    // rather than spiralling.
    [[nodiscard]] int maxStepsPerFrame() const { return maxStepsPerFrame_; }
    void setMaxStepsPerFrame(int steps) { maxStepsPerFrame_ = steps < 1 ? 1 : steps; }

    // Frame loop only: begins a frame of `unscaledSeconds` real time and returns how many
    // physics steps the frame owes.
    int beginFrame(float unscaledSeconds);
    // Frame loop only: brackets each physics step.
    void beginPhysicsStep();
    void endPhysicsStep();

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    double fixedTime_ = 0;
    double accumulator_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1;
    std::int64_t frameCount_ = 0;
    int maxStepsPerFrame_ = 8;
    bool inPhysicsStep_ = false;
};

}  // namespace samerti
