#pragma once
// Registers the render components (MeshRenderer, Camera, Light) for scene files and the scene
// section "render" (RenderSettings.h). Idempotent; the host calls it once at start-up, tests in
// their fixture. Scenes using them load headless too: the components then draw nothing.

namespace samerti {

void registerRenderTypes();

}  // namespace samerti
