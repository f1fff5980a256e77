#pragma once
// The player of the benchmarks: walks a slow circle every physics step with its character mover,
// falling under gravity, as the player controller moves her.

#include <cmath>

#include "engine/physics/CharacterMover.h"
#include "engine/scene/World.h"

namespace samerti::bench {

class Walker : public Component {
public:
    void onPhysicsStep() override {
        angle_ += 0.01f;
        const Vec3 v{std::cos(angle_) * 3.0f, -10.0f, std::sin(angle_) * 3.0f};
        object().get<CharacterMover>().move(v * world().time().deltaTime());
    }

private:
    float angle_ = 0;
};

}  // namespace samerti::bench
