#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlObjects.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderMesh.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/UiPainter.h"
#include "engine/scene/SceneSection.h"
#include "engine/scene/World.h"

namespace samerti {
namespace {

const char* kMeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissive;
layout(location = 9) in vec4 iUvTransform;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmissive;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // For a rotation times a scale the inverse transpose is the matrix over the squared scale.
    mat3 m = mat3(model);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(scale2, vec3(1e-8)));
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    vEmissive = iEmissive.rgb;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmissive;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[8];      // xyz position, w range
uniform vec4 uLightColor[8];    // rgb colour times intensity; w: 0 point, 1 spot, 2 directional
uniform vec4 uLightDir[8];      // xyz direction, w cosine of the half cone
uniform float uLightInner[8];   // cosine where a spot cone reaches full strength
uniform vec3 uFogColor;
uniform vec3 uFog;              // start, end, on
uniform float uAlphaCutoff;
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    if (base.a < uAlphaCutoff) discard;
    vec3 toEye = uCameraPos - vWorld;
    vec3 n = normalize(vNormal);
    // Both faces are drawn; the one seen is lit as the front.
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float strength = 1.0;
        if (uLightColor[i].w > 1.5) {
            l = -uLightDir[i].xyz;
        } else {
            vec3 d = uLightPos[i].xyz - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float x = clamp(dist / uLightPos[i].w, 0.0, 1.0);
            strength = (1.0 - x * x) * (1.0 - x * x);
            if (uLightColor[i].w > 0.5)
                strength *= smoothstep(uLightDir[i].w, uLightInner[i], dot(-l, uLightDir[i].xyz));
        }
        light += uLightColor[i].rgb * strength * max(dot(n, l), 0.0);
    }
    vec3 color = base.rgb * light + vEmissive;
    if (uFog.z > 0.5) {
        float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, base.a);
}
)";

// One drawn copy of a mesh, as the vertex shader reads it per instance.
struct Instance {
    float model[16];
    float color[4];
    float emissive[4];
    float uvTransform[4];  // scale x, y; offset x, y
};

struct GpuMesh {
    gl::VertexArray vao;
    gl::Buffer vertices;
    gl::Buffer indices;
    GLsizei indexCount = 0;
    float radius = 0;
    bool missing = false;  // stands in for a mesh that could not be read
};

struct GpuTexture {
    gl::TextureName name;
    bool missing = false;
};

constexpr Color kMissing = Color::magenta();
constexpr int kWhiteTexture = 0;
constexpr int kMissingTexture = 1;

}  // namespace

struct Renderer::Gpu {
    gl::Program program;
    GLint uViewProj = -1, uTexture = -1, uCameraPos = -1, uAmbient = -1, uLightCount = -1,
          uLightPos = -1, uLightColor = -1, uLightDir = -1, uLightInner = -1, uFogColor = -1,
          uFog = -1, uAlphaCutoff = -1;
    gl::Buffer instances;
    GLsizeiptr instanceCapacity = 0;

    std::vector<GpuMesh> meshes;
    std::unordered_map<std::string, int> meshIds;
    int missingMesh = -1;
    std::vector<GpuTexture> textures;
    std::unordered_map<std::string, int> textureIds;

    // Per-frame scratch, kept to spare allocations.
    std::vector<DrawItem> items;
    DrawList list;  // of the camera being drawn
    std::vector<Instance> instanceData;
    std::vector<const Camera*> cameras;
    std::vector<std::pair<float, const Light*>> lights;

    int upload(const RenderMesh& mesh, bool missing) {
        GpuMesh g;
        g.vao = gl::makeVertexArray();
        g.vertices = gl::makeBuffer();
        g.indices = gl::makeBuffer();
        g.indexCount = GLsizei(mesh.indices.size());
        g.radius = mesh.boundingRadius();
        g.missing = missing;
        glBindVertexArray(g.vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, g.vertices.get());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(RenderVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                     GL_STATIC_DRAW);
        const auto stride = GLsizei(sizeof(RenderVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(RenderVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(RenderVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(RenderVertex, uv)));
        for (GLuint a = 3; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        meshes.push_back(std::move(g));
        return int(meshes.size() - 1);
    }

    int upload(const Texture& texture, bool missing) {
        textures.push_back(
            {gl::uploadTexture(texture.width, texture.height, texture.pixels.data(), true, true),
             missing});
        return int(textures.size() - 1);
    }

    // Points the instance attributes of the bound vertex array at instance `first`.
    void pointInstances(size_t first) const {
        glBindBuffer(GL_ARRAY_BUFFER, instances.get());
        const auto stride = GLsizei(sizeof(Instance));
        const size_t base = first * sizeof(Instance);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(
                3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + offsetof(Instance, model) + i * 16));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, emissive)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, uvTransform)));
    }
};

RendererShaders RendererShaders::standard() {
    return {kMeshVertexShader, kMeshFragmentShader, uiVertexShader(), uiFragmentShader()};
}

struct Renderer::Programs {
    gl::Program mesh;
    gl::Program ui;
};

Result<Renderer*> Renderer::addTo(World& world, RenderSurface& surface,
                                  const RendererShaders& shaders) {
    Result<gl::Program> mesh = gl::buildProgram(shaders.meshVertex, shaders.meshFragment);
    if (!mesh) return std::move(mesh).context("renderer: mesh shader").failure();
    Result<gl::Program> ui = gl::buildProgram(shaders.uiVertex, shaders.uiFragment);
    if (!ui) return std::move(ui).context("renderer: UI shader").failure();
    std::shared_ptr<Renderer> renderer(
        new Renderer(world, surface, Programs{std::move(*mesh), std::move(*ui)}));
    return &world.adoptService(std::move(renderer));
}

Renderer::Renderer(World& world, RenderSurface& surface, Programs programs)
    : world_(world), surface_(surface), gpu_(std::make_unique<Gpu>()) {
    world.assets().setLoader<RenderMesh>(loadObjMesh);
    world.assets().setLoader<Texture>(loadTexture);

    gpu_->program = std::move(programs.mesh);
    const GLuint p = gpu_->program.get();
    gpu_->uViewProj = glGetUniformLocation(p, "uViewProj");
    gpu_->uTexture = glGetUniformLocation(p, "uTexture");
    gpu_->uCameraPos = glGetUniformLocation(p, "uCameraPos");
    gpu_->uAmbient = glGetUniformLocation(p, "uAmbient");
    gpu_->uLightCount = glGetUniformLocation(p, "uLightCount");
    gpu_->uLightPos = glGetUniformLocation(p, "uLightPos");
    gpu_->uLightColor = glGetUniformLocation(p, "uLightColor");
    gpu_->uLightDir = glGetUniformLocation(p, "uLightDir");
    gpu_->uLightInner = glGetUniformLocation(p, "uLightInner");
    gpu_->uFogColor = glGetUniformLocation(p, "uFogColor");
    gpu_->uFog = glGetUniformLocation(p, "uFog");
    gpu_->uAlphaCutoff = glGetUniformLocation(p, "uAlphaCutoff");
    gpu_->instances = gl::makeBuffer();

    const std::uint8_t white[4] = {255, 255, 255, 255};
    const std::uint8_t magenta[4] = {255, 0, 255, 255};
    gpu_->upload(Texture{1, 1, {white, white + 4}}, false);
    gpu_->upload(Texture{1, 1, {magenta, magenta + 4}}, true);
    gpu_->missingMesh = gpu_->upload(*primitiveMesh("box"), true);

    ui_ = std::make_unique<UiPainter>(world, std::move(programs.ui));

    world.meet<MeshRenderer>(*this);
    world.meet<Camera>(*this);
    world.meet<Light>(*this);
    sceneLoaded();
}

Renderer::~Renderer() {
    world_.unmeet<MeshRenderer>(*this);
    world_.unmeet<Camera>(*this);
    world_.unmeet<Light>(*this);
    // The components outlive their renderer only when the world is torn down in another order
    // than usual; they must not keep ids into this renderer's tables.
    for (MeshRenderer* m : meshes_) {
        m->slot_ = -1;
        m->meshId_ = m->textureId_ = -1;
    }
}

void Renderer::join(MeshRenderer& mesh) {
    if (mesh.slot_ >= 0) return;
    mesh.slot_ = int(meshes_.size());
    meshes_.push_back(&mesh);
}

void Renderer::leave(MeshRenderer& mesh) {
    if (mesh.slot_ < 0) return;
    MeshRenderer* last = meshes_.back();
    meshes_[size_t(mesh.slot_)] = last;
    last->slot_ = mesh.slot_;
    meshes_.pop_back();
    mesh.slot_ = -1;
}

void Renderer::join(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end())
        cameras_.push_back(&camera);
}

void Renderer::leave(Camera& camera) { std::erase(cameras_, &camera); }

void Renderer::join(Light& light) {
    if (std::find(lights_.begin(), lights_.end(), &light) == lights_.end())
        lights_.push_back(&light);
}

void Renderer::leave(Light& light) { std::erase(lights_, &light); }

void Renderer::sceneLoaded() {
    settings_ = activeSection<RenderSettings>(world_.scenes(), "render");
}

int Renderer::meshId(const std::string& name) {
    if (auto it = gpu_->meshIds.find(name); it != gpu_->meshIds.end()) return it->second;
    int id;
    if (std::optional<RenderMesh> primitive = primitiveMesh(name)) {
        id = gpu_->upload(*primitive, false);
    } else {
        Result<Asset<RenderMesh>> mesh = world_.assets().load<RenderMesh>(name);
        if (mesh) {
            id = gpu_->upload(**mesh, false);
        } else {
            Log::warning("mesh '" + name +
                         "' is neither a primitive (box, plane, cylinder, cone, "
                         "sphere, capsule) nor a readable OBJ file (" +
                         mesh.error() + "); drawn as a magenta box");
            id = gpu_->missingMesh;
        }
    }
    gpu_->meshIds.emplace(name, id);
    return id;
}

int Renderer::textureId(const std::string& path) {
    if (path.empty()) return kWhiteTexture;
    if (auto it = gpu_->textureIds.find(path); it != gpu_->textureIds.end()) return it->second;
    Result<Asset<Texture>> texture = world_.assets().load<Texture>(path);
    int id = kMissingTexture;
    if (texture) id = gpu_->upload(**texture, false);
    else Log::warning("texture: " + texture.error() + "; drawn in magenta");
    gpu_->textureIds.emplace(path, id);
    return id;
}

void Renderer::resolve(MeshRenderer& m) {
    if (m.meshId_ < 0 || m.drawnMesh_ != m.mesh) {
        m.meshId_ = meshId(m.mesh);
        m.drawnMesh_ = m.mesh;
    }
    if (m.textureId_ < 0 || m.drawnTexture_ != m.texture) {
        m.textureId_ = textureId(m.texture);
        m.drawnTexture_ = m.texture;
    }
}

void Renderer::advance(float) {
    stats_ = {};
    const int width = surface_.drawableWidth(), height = surface_.drawableHeight();
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);

    Gpu& g = *gpu_;
    g.items.clear();
    for (MeshRenderer* m : meshes_) {
        resolve(*m);
        const GpuMesh& mesh = g.meshes[size_t(m->meshId_)];
        const bool missing = mesh.missing || g.textures[size_t(m->textureId_)].missing;
        DrawItem item;
        item.model = m->transform().localToWorld();
        item.centre = {item.model(0, 3), item.model(1, 3), item.model(2, 3)};
        item.radius = mesh.radius * maxScale(item.model);
        item.mesh = m->meshId_;
        item.texture = m->textureId_;
        item.layer = m->object().layer();
        item.color = missing ? kMissing : m->color;
        item.emissive = m->emissive;
        item.uvScale = m->textureScale;
        g.items.push_back(item);
    }

    g.cameras.assign(cameras_.begin(), cameras_.end());
    std::stable_sort(g.cameras.begin(), g.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    if (g.cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const Camera* camera : g.cameras) drawCamera(*camera, width, height);
    stats_.cameras = int(g.cameras.size());

    ui_->paint(width, height, stats_);
}

void Renderer::drawCamera(const Camera& camera, int width, int height) {
    Gpu& g = *gpu_;
    switch (camera.clear) {
    case CameraClear::Color:
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b,
                     camera.clearColor.a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Depth:
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::None: break;
    }

    const Mat4 viewProj =
        camera.projectionMatrix(float(width) / float(height)) * camera.viewMatrix();
    const Vec3 eye = camera.transform().position();

    DrawList& list = g.list;
    buildDrawList(g.items, viewProj, eye, std::uint32_t(camera.cullingMask), list);
    stats_.meshesCulled += list.culled;
    const size_t total = list.order.size();
    stats_.meshesDrawn += int(total);

    g.instanceData.resize(total);
    for (size_t at = 0; at < total; ++at) {
        const DrawItem& item = g.items[size_t(list.order[at])];
        Instance& inst = g.instanceData[at];
        std::copy(item.model.m.begin(), item.model.m.end(), inst.model);
        const float c[4] = {item.color.r, item.color.g, item.color.b, item.color.a};
        std::copy(c, c + 4, inst.color);
        const float e[4] = {item.emissive.r, item.emissive.g, item.emissive.b, 0};
        std::copy(e, e + 4, inst.emissive);
        const float uv[4] = {item.uvScale.x, item.uvScale.y, 0, 0};
        std::copy(uv, uv + 4, inst.uvTransform);
    }
    if (total == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, g.instances.get());
    const auto bytes = GLsizeiptr(total * sizeof(Instance));
    if (bytes > g.instanceCapacity) {
        g.instanceCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, g.instanceCapacity, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g.instanceData.data());

    // Lights: directional ones first, then the nearest.
    g.lights.clear();
    for (const Light* light : lights_) {
        const float d = light->kind == LightKind::Directional
                            ? -1
                            : lengthSquared(light->transform().position() - eye);
        g.lights.emplace_back(d, light);
    }
    std::sort(g.lights.begin(), g.lights.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const int lightCount = std::min(int(g.lights.size()), kMaxLights);
    float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {},
                           inner[kMaxLights] = {};
    for (int i = 0; i < lightCount; ++i) {
        const Light& l = *g.lights[size_t(i)].second;
        const Vec3 p = l.transform().position(), f = l.transform().forward();
        const float half = clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
        const float kind = l.kind == LightKind::Point ? 0.f : l.kind == LightKind::Spot ? 1.f : 2.f;
        const float k = std::max(l.intensity, 0.0f);
        const float v[3][4] = {{p.x, p.y, p.z, std::max(l.range, 1e-3f)},
                               {l.color.r * k, l.color.g * k, l.color.b * k, kind},
                               {f.x, f.y, f.z, std::cos(half)}};
        std::copy(v[0], v[0] + 4, pos + i * 4);
        std::copy(v[1], v[1] + 4, col + i * 4);
        std::copy(v[2], v[2] + 4, dir + i * 4);
        inner[i] = std::cos(half * 0.8f);
    }
    stats_.lights = lightCount;

    glUseProgram(g.program.get());
    glUniformMatrix4fv(g.uViewProj, 1, GL_FALSE, viewProj.data());
    glUniform1i(g.uTexture, 0);
    glUniform3f(g.uCameraPos, eye.x, eye.y, eye.z);
    glUniform3f(g.uAmbient, settings_.ambient.r, settings_.ambient.g, settings_.ambient.b);
    glUniform1i(g.uLightCount, lightCount);
    glUniform4fv(g.uLightPos, kMaxLights, pos);
    glUniform4fv(g.uLightColor, kMaxLights, col);
    glUniform4fv(g.uLightDir, kMaxLights, dir);
    glUniform1fv(g.uLightInner, kMaxLights, inner);
    glUniform3f(g.uFogColor, settings_.fogColor.r, settings_.fogColor.g, settings_.fogColor.b);
    glUniform3f(g.uFog, settings_.fogStart, settings_.fogEnd, settings_.fog ? 1.f : 0.f);
    glActiveTexture(GL_TEXTURE0);

    // Each run of instances sharing a mesh and texture is one instanced call.
    auto drawRuns = [&](const std::vector<DrawRun>& runs) {
        for (const DrawRun& run : runs) {
            const GpuMesh& mesh = g.meshes[size_t(run.mesh)];
            glBindVertexArray(mesh.vao.get());
            g.pointInstances(run.first);
            glBindTexture(GL_TEXTURE_2D, g.textures[size_t(run.texture)].name.get());
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(run.count));
            ++stats_.drawCalls;
        }
    };
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUniform1f(g.uAlphaCutoff, 0.5f);
    drawRuns(list.opaqueRuns);
    if (!list.transparentRuns.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        glUniform1f(g.uAlphaCutoff, 0.0f);
        drawRuns(list.transparentRuns);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

std::vector<LaidText> Renderer::textsDrawn() const { return ui_->textsDrawn(); }

Texture Renderer::readFrame() const {
    Texture frame;
    frame.width = surface_.drawableWidth();
    frame.height = surface_.drawableHeight();
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height) * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    // Blending leaves the back buffer's alpha uneven; the picture on screen is opaque.
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
    return frame;
}

bool Renderer::screenshot(const std::filesystem::path& file) const {
    if (Result<void> written = writePng(file, readFrame()); !written) {
        Log::error("screenshot " + file.string() + ": " + written.error());
        return false;
    }
    Log::info("screenshot written to " + file.string());
    return true;
}

}  // namespace samerti
