#pragma once
// Everything the engine brings to a World, in one place: its component types and its services.

namespace samerti {

struct HostOptions;
class RenderSurface;
class World;

// Registers the component types of every engine service (idempotent).
void registerEngineTypes();

// Adds the engine services after input, in frame order, with the back ends the options ask for
// (headless: silent audio, the microphone from --mic or none, no drawing). `surface` is the
// window to draw into; null when headless.
void addEngineServices(World& world, const HostOptions& options, RenderSurface* surface);

}  // namespace samerti
