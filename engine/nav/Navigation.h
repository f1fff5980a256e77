#pragma once
// Navigation: the engine service that gives each scene its walkable surface and moves the
// NavAgents over it.
//
// Contents: set-up (geometry source, cache folder, settings), the surface and its queries, the
// frame phases.
//
// When a scene has loaded, the service asks its geometry source for the scene's static walkable
// geometry (the host wires in the physics service's static colliders) and builds the surface
// from it, or reads it from the cache when the same geometry was built with the same settings
// before. A scene with no walkable geometry has no surface: queries fail and agents report they
// are not on a surface. The scene's "navigation" section may change the build settings and
// name the layers whose static colliders the surface is built from:
//
//     "navigation": { "agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.4,
//                     "agentMaxSlope": 45, "cellSize": 0.2, "cellHeight": 0.1,
//                     "minRegionArea": 2.5,
//                     "layers": ["Default", "Wall"], "excludeLayers": ["Door"] }
//
// Every key is optional; the rest come from the service's settings (NavBuildSettings defaults).
// "layers" (a layer mask, see engine/physics/Layers.h) defaults to every layer but "Ignore
// Raycast"; "excludeLayers" is taken out of it.
//
// The geometry should leave out doors and anything else that opens or moves: the surface then
// runs through doorways, and an agent walking into a closed door is what lets the enemy find it
// and open it. Put doors on their own layer and exclude it: sight rays still hit them, the
// surface does not see them. Building takes a fifth of a second for a 20,000-triangle level,
// reading the cache a few milliseconds, both on the frame that activates the scene.
//
// Cache: one file per surface, "<hash>.navmesh" in the cache folder, the hash covering the
// geometry and the settings. Files are written atomically (a temporary file renamed into place).
// A damaged file is reported in one warning, ignored and replaced by a fresh build.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Service.h"
#include "engine/math/Vec.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Layers.h"  // the layers a surface is built from

namespace samerti {

class NavAgent;
class World;

template <class R>
class RecordBuilder;

// The "navigation" section of a scene file.
struct NavigationSection : NavBuildSettings {
    LayerMask layers = LayerMask::defaultRaycast();  // whose static colliders make the surface
    LayerMask excludeLayers;                         // left out of `layers` (doors)

    [[nodiscard]] LayerMask surfaceLayers() const { return {layers.bits & ~excludeLayers.bits}; }
    static void reflect(RecordBuilder<NavigationSection>& t);
};

// Where the current surface came from.
enum class NavSurfaceOrigin { None, Built, Cache };

class Navigation : public Service {
public:
    // Fills `vertices` and `indices` (three per triangle) with the scene's static walkable
    // geometry on `layers`, world space, metres. Both arrive empty.
    using GeometrySource = std::function<void(std::vector<Vec3>& vertices,
                                              std::vector<int>& indices, LayerMask layers)>;

    // `cacheFolder` empty: no cache, every scene builds its surface.
    explicit Navigation(World& world, std::filesystem::path cacheFolder = {});
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // -- Set-up --
    void setGeometrySource(GeometrySource source);
    void setCacheFolder(std::filesystem::path folder);
    [[nodiscard]] const std::filesystem::path& cacheFolder() const { return cacheFolder_; }
    // Settings for scenes whose file does not change them.
    void setSettings(const NavBuildSettings& settings) { settings_ = settings; }
    [[nodiscard]] const NavBuildSettings& settings() const { return settings_; }

    // Replaces the surface now from the geometry source (what a scene load does), with these
    // settings. Returns false, with the reason logged, when the geometry does not build; the
    // world then has no surface.
    bool rebuild(const NavBuildSettings& settings, LayerMask layers = LayerMask::defaultRaycast());
    bool rebuild() { return rebuild(settings_); }
    // Drops the surface; agents stop and report they are not on a surface.
    void clear();

    // -- The surface --
    // nullptr while the scene has none. Valid until the next rebuild, clear or scene change.
    [[nodiscard]] const NavMesh* surface() const { return surface_ ? &*surface_ : nullptr; }
    [[nodiscard]] NavSurfaceOrigin surfaceOrigin() const { return origin_; }
    // Counts surface changes; agents compare it to notice they must find their place again.
    [[nodiscard]] std::uint64_t surfaceVersion() const { return version_; }
    // The nearest navigable point within `maxDistance` metres (> 0); failure without a surface.
    [[nodiscard]] NavPoint samplePosition(Vec3 point, float maxDistance) const;
    // A path between two points (see NavMesh::findPath); failure without a surface.
    [[nodiscard]] NavPath findPath(Vec3 from, Vec3 to, float snapDistance = 2.0f) const;

    // -- Frame phases --
    void advance(float seconds) override;
    void sceneUnloading() override;
    void sceneLoaded() override;

private:
    friend class NavAgent;
    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    [[nodiscard]] std::filesystem::path cacheFile(std::uint64_t key) const;
    [[nodiscard]] std::optional<NavMesh> readCache(const std::filesystem::path& file,
                                                   const NavBuildSettings& settings) const;
    void writeCache(const std::filesystem::path& file, const NavMesh& mesh) const;
    void setSurface(std::optional<NavMesh> mesh, NavSurfaceOrigin origin);

    World& world_;
    std::filesystem::path cacheFolder_;
    GeometrySource source_;
    NavBuildSettings settings_;
    std::optional<NavMesh> surface_;
    NavSurfaceOrigin origin_ = NavSurfaceOrigin::None;
    std::uint64_t version_ = 0;
    std::vector<NavAgent*> agents_;  // every created agent, in creation order
};

}  // namespace samerti
