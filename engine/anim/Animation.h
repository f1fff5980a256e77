#pragma once
// Animation: the engine service that plays clips. Add it with world.addService<Animation>()
// before loading scenes: it teaches world.assets() to load clips (Clip.h) and controllers
// (AnimController.h).
//
// In step 5 of every frame (advance) it moves on every active, enabled ClipPlayer, then every
// active, enabled AnimStateMachine, each list in the order its members became active. Players
// and machines that become active during the walk join from the next frame; ones that stop
// are skipped at once. Nothing moves while the frame's game time is 0 (time scale 0).

#include <vector>

#include "engine/core/Service.h"
#include "engine/scene/Meets.h"

namespace samerti {

class AnimStateMachine;
class ClipPlayer;
class World;

class Animation : public Service, public Meets<ClipPlayer>, public Meets<AnimStateMachine> {
public:
    explicit Animation(World& world);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Step 5: `seconds` of game time (0 while paused).
    void advance(float seconds) override;

private:
    // The players and machines that are active and enabled (Meets.h).
    void join(ClipPlayer& player) override;
    void leave(ClipPlayer& player) override;
    void join(AnimStateMachine& machine) override;
    void leave(AnimStateMachine& machine) override;
    void compact();

    World& world_;
    std::vector<ClipPlayer*> players_;  // null where one left during a walk
    std::vector<AnimStateMachine*> machines_;
    bool walking_ = false;
    bool holes_ = false;  // some entry is null
};

}  // namespace samerti
