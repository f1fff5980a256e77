#pragma once
// An engine service that takes part in the frame loop: input, physics, animation, navigation,
// audio, UI and rendering are services the host adds to the World in that order. Each phase runs
// the services in the order they were added. A service that needs no phase overrides nothing.

namespace samerti {

class Service {
public:
    virtual ~Service() = default;

    // Step 1 of a frame: take in what happened since the last frame (real seconds).
    virtual void beginFrame(float unscaledSeconds) {}
    // Step 2, once per physics step, after every component's onPhysicsStep (game seconds).
    virtual void physicsStep(float seconds) {}
    // Step 5: advance animation, agents, sound, UI and draw (game seconds; 0 while paused).
    virtual void advance(float seconds) {}
    // Step 6, before destroyed objects go.
    virtual void endFrame() {}
    // The scene is about to be replaced: its objects go right after this call.
    virtual void sceneUnloading() {}
    // A new scene has been built and its components created.
    virtual void sceneLoaded() {}
};

}  // namespace samerti
