#pragma once
// Meets<T>: how a service keeps the components of type T it works with (the renderer its meshes,
// cameras and lights; audio its sources and listeners; the UI its canvases; animation its
// players and state machines).
//
//     class Renderer : public Service, public Meets<MeshRenderer> {
//         Renderer(World& world) { world.meet<MeshRenderer>(*this); }
//         ~Renderer() override { world_.unmeet<MeshRenderer>(*this); }
//         void join(MeshRenderer& mesh) override;   // it became active and enabled
//         void leave(MeshRenderer& mesh) override;  // it stopped being so, or goes
//     };
//
// The World tells the service of every T that becomes active and enabled (join, right before the
// component's onEnable) and of every one that stops (leave, right after its onDisable). The ones
// already live when the service calls meet are joined at once, in the order they became live:
// the World keeps the live components by type, so nothing is searched for. Classes derived from
// T (as declared with TypeBuilder::base) count as T. The component itself needs no code for it.

namespace samerti {

template <class T>
class Meets {
public:
    virtual void join(T& component) = 0;
    virtual void leave(T& component) = 0;

protected:
    ~Meets() = default;
};

}  // namespace samerti
