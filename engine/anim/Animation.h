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

namespace samerti {

class AnimStateMachine;
class ClipPlayer;
class World;

class Animation : public Service {
public:
    explicit Animation(World& world);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Step 5: `seconds` of game time (0 while paused).
    void advance(float seconds) override;

private:
    friend class ClipPlayer;
    friend class AnimStateMachine;
    // Called by the components as they become active and enabled, and stop being so.
    void add(ClipPlayer& player);
    void remove(ClipPlayer& player);
    void add(AnimStateMachine& machine);
    void remove(AnimStateMachine& machine);
    void compact();

    std::vector<ClipPlayer*> players_;        // null where one left during a walk
    std::vector<AnimStateMachine*> machines_;
    bool walking_ = false;
    bool holes_ = false;  // some entry is null
};

}  // namespace samerti
