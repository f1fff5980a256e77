#pragma once
// Renderer: the engine service that draws the world and the UI canvas with OpenGL 3.3 core, once
// per frame in its advance (frame step 5, after the UI has advanced).
//
//   frame       advance draws: every camera in ascending depth, then the canvas
//   settings    the scene's "render" section (RenderSettings.h), read on sceneLoaded
//   pictures    readFrame, screenshot: the frame just drawn (before the window swaps)
//   texts       textsDrawn: how the canvas's texts were laid out in the frame just drawn
//   counters    stats: draw calls and what was drawn in the last frame
//
// A frame, for each enabled camera on an active object (none: the picture is cleared to black):
//   1. clear as the camera says; pick its lights (directional ones, then the nearest point and
//      spot lights, at most kMaxLights);
//   2. opaque meshes on the camera's layers inside its view, grouped by mesh and texture, one
//      instanced draw call per group;
//   3. transparent meshes, farthest first, consecutive ones sharing a mesh and texture drawn in
//      one call.
// Then the canvas: images, sliders, joysticks and texts in the UI's drawing order, in pixels with
// the origin at the bottom-left, batched into as few draw calls as texture changes allow. A text
// is laid out once (shaped, wrapped into its rectangle, rendered to a texture) and drawn from
// that texture until its content, size, colour or rectangle changes.
//
// Missing files: a mesh, texture or font that cannot be read is named in one warning and drawn in
// magenta (an unreadable mesh as a magenta box) so the mistake shows on screen.
//
// Built with the window's current context; it must be destroyed before that context. Main
// thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Service.h"
#include "engine/render/LaidText.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/scene/Meets.h"

namespace samerti {

class Camera;
class Light;
class MeshRenderer;
class RenderSurface;
class UiPainter;
class World;

// What the last frame drew.
struct RenderStats {
    int drawCalls = 0;     // glDraw* calls, world and UI
    int meshesDrawn = 0;   // mesh instances drawn, summed over cameras
    int meshesCulled = 0;  // instances on a camera's layers left out as outside its view
    int cameras = 0;
    int lights = 0;  // lights used by the last camera drawn
    int uiQuads = 0;
    int textLayouts = 0;  // texts laid out afresh this frame (0 when no text changed)
};

// The GLSL 330 core sources the renderer builds its programs from.
struct RendererShaders {
    const char* meshVertex;
    const char* meshFragment;
    const char* uiVertex;
    const char* uiFragment;

    [[nodiscard]] static RendererShaders standard();
};

class Renderer : public Service,
                 public Meets<MeshRenderer>,
                 public Meets<Camera>,
                 public Meets<Light> {
public:
    static constexpr int kMaxLights = 8;

    // Builds the renderer on the OpenGL 3.3 core context current on this thread (the window's)
    // and adds it to `world`, with the mesh and texture loaders set on world.assets(). When the
    // context cannot run it (a shader the driver refuses) the failure names the fault
    // ("renderer: mesh shader: ...") and nothing is added.
    [[nodiscard]] static Result<Renderer*> addTo(
        World& world, RenderSurface& surface,
        const RendererShaders& shaders = RendererShaders::standard());
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the frame (frame step 5).
    void advance(float seconds) override;
    // Reads the new scene's "render" section.
    void sceneLoaded() override;

    [[nodiscard]] const RenderSettings& settings() const { return settings_; }
    // Replaces the scene's settings until the next scene loads (tests, tools).
    void setSettings(const RenderSettings& settings) { settings_ = settings; }

    // The frame last drawn, read back from the back buffer. Valid only between advance and the
    // window's swap.
    [[nodiscard]] Texture readFrame() const;
    // Writes readFrame() as a PNG. Returns false, with the file and reason logged, on failure.
    bool screenshot(const std::filesystem::path& file) const;

    // Every text the last frame drew (visible, not empty), in drawing order: its lines, runs and
    // glyphs as laid out (LaidText.h). A copy, valid as long as the caller keeps it; its `source`
    // pointers only while those components live.
    [[nodiscard]] std::vector<LaidText> textsDrawn() const;

    [[nodiscard]] const RenderStats& stats() const { return stats_; }

private:
    // The meshes, cameras and lights that are active and enabled (Meets.h).
    void join(MeshRenderer& mesh) override;
    void leave(MeshRenderer& mesh) override;
    void join(Camera& camera) override;
    void leave(Camera& camera) override;
    void join(Light& light) override;
    void leave(Light& light) override;

    struct Gpu;
    struct Programs;
    Renderer(World& world, RenderSurface& surface, Programs programs);

    void drawCamera(const Camera& camera, int width, int height);
    void resolve(MeshRenderer& mesh);
    int meshId(const std::string& name);
    int textureId(const std::string& path);

    World& world_;
    RenderSurface& surface_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    RenderSettings settings_;
    RenderStats stats_;
    std::unique_ptr<Gpu> gpu_;
    std::unique_ptr<UiPainter> ui_;
};

}  // namespace samerti
