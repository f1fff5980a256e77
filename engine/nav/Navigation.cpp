/*
 * Gives each scene its walkable surface, keeps the list of agents and steps them each frame. A
 * scene load merges the service's settings with the scene's own section and passes them to a
 * rebuild, which gathers triangles from the geometry source, hashes them with the settings into a
 * cache file name, and reads that file or builds afresh and writes it. Every change of surface
 * goes through one setter that also counts a version. Unloading a scene drops the surface, and
 * queries made without one return a default result whose status is Failure.
 */
#include "engine/nav/Navigation.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavHash.h"
#include "engine/scene/SceneSection.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

static_assert(sizeof(NavBuildSettings) == 7 * sizeof(float),
              "the cache key hashes the settings' bytes: keep them floats without padding");

// Bumped whenever the way a surface is built changes, so older cache files are not taken.
constexpr std::uint64_t kBuildRecipe = 1;

std::uint64_t cacheKey(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                       const NavBuildSettings& settings) {
    // Each hash seeds the next, so the key depends on this order as well as on the contents;
    // reordering the calls would leave existing cache files unmatched.
    std::uint64_t h = fnv1aOf(std::span(&kBuildRecipe, 1));
    h = fnv1aOf(std::span<const Vec3>(vertices), h);
    h = fnv1aOf(std::span<const int>(indices), h);
    return fnv1aOf(std::span(&settings, 1), h);
}

}  // namespace

void NavigationSection::reflect(RecordBuilder<NavigationSection>& t) {
    t.field("agentRadius", &NavBuildSettings::agentRadius)
        .field("agentHeight", &NavBuildSettings::agentHeight)
        .field("agentMaxClimb", &NavBuildSettings::agentMaxClimb)
        .field("agentMaxSlope", &NavBuildSettings::agentMaxSlope)
        .field("cellSize", &NavBuildSettings::cellSize)
        .field("cellHeight", &NavBuildSettings::cellHeight)
        .field("minRegionArea", &NavBuildSettings::minRegionArea)
        .field("layers", &NavigationSection::layers)
        .field("excludeLayers", &NavigationSection::excludeLayers);
}

Navigation::Navigation(World& world, std::filesystem::path cacheFolder)
    : world_(world), cacheFolder_(std::move(cacheFolder)) {}

// Agents may outlive the service, so their back pointers are cleared rather than left dangling.
Navigation::~Navigation() {
    for (NavAgent* agent : agents_) agent->navigation_ = nullptr;
}

void Navigation::setGeometrySource(GeometrySource source) { source_ = std::move(source); }

void Navigation::setCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }

NavPoint Navigation::samplePosition(Vec3 point, float maxDistance) const {
    return surface_ ? surface_->samplePosition(point, maxDistance) : NavPoint{};
}

NavPath Navigation::findPath(Vec3 from, Vec3 to, float snapDistance) const {
    return surface_ ? surface_->findPath(from, to, snapDistance) : NavPath{};
}

// The origin is derived from the stored surface, so an empty mesh gives None whatever the caller
// passed. The version rises even when one empty surface replaces another.
void Navigation::setSurface(std::optional<NavMesh> mesh, NavSurfaceOrigin origin) {
    surface_ = std::move(mesh);
    origin_ = surface_ ? origin : NavSurfaceOrigin::None;
    ++version_;
}

void Navigation::clear() { setSurface(std::nullopt, NavSurfaceOrigin::None); }

bool Navigation::rebuild(const NavBuildSettings& settings, LayerMask layers) {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    if (source_) source_(vertices, indices, layers);
    // With no geometry source set, the indices stay empty and the rebuild ends here too, counted
    // as a success.
    if (indices.empty()) {
        clear();
        Log::info("navigation: the scene has no walkable geometry, so no surface");
        return true;
    }

    std::filesystem::path file;
    if (!cacheFolder_.empty()) {
        file = cacheFile(cacheKey(vertices, indices, settings));
        std::error_code ec;
        // The error_code overload keeps a file system error from throwing; it then counts as no
        // cache file, and the surface is built.
        if (std::filesystem::exists(file, ec)) {
            if (auto cached = readCache(file, settings)) {
                setSurface(std::move(cached), NavSurfaceOrigin::Cache);
                Log::info("navigation: surface read from the cache");
                return true;
            }
        }
    }

    NavMeshBuild build = NavMesh::build(vertices, indices, settings);
    switch (build.status) {
    case NavBuildStatus::Failed:
        clear();
        Log::error("navigation: the scene's surface could not be built: " + build.error);
        return false;
    case NavBuildStatus::NothingWalkable:
        clear();
        Log::info("navigation: nothing in the scene is walkable, so no surface");
        return true;
    case NavBuildStatus::Built: break;
    }
    // Writing and counting polygons come before setSurface, which moves the mesh out of the build
    // result. The path is empty when there is no cache folder, and a failed write costs only a
    // warning.
    if (!file.empty()) writeCache(file, *build.mesh);
    Log::info("navigation: surface built, " + std::to_string(build.mesh->polygonCount()) +
              " polygons");
    setSurface(std::move(build.mesh), NavSurfaceOrigin::Built);
    return true;
}

std::filesystem::path Navigation::cacheFile(std::uint64_t key) const {
    char name[32];
    // Sixteen zero-padded hex digits: key 0x2a gives "000000000000002a.navmesh", 24 characters
    // plus the terminator, which fits the buffer.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return cacheFolder_ / name;
}

std::optional<NavMesh> Navigation::readCache(const std::filesystem::path& file,
                                             const NavBuildSettings& settings) const {
    std::string why = "it cannot be read";
    std::optional<NavMesh> mesh;
    if (std::ifstream in(file, std::ios::binary); in) {
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        if (Result<NavMesh> read = NavMesh::fromBytes(bytes)) mesh = std::move(*read);
        else why = read.error();
    }
    // The file name already covers the settings through the hash, so this catches a file whose
    // contents do not belong to its name.
    if (mesh && mesh->settings() != settings) {
        mesh.reset();
        why = "it was built with other settings";
    }
    if (!mesh)
        Log::warning("navigation: cache file " + file.string() + " is damaged (" + why +
                     "); building the surface again");
    return mesh;
}

void Navigation::writeCache(const std::filesystem::path& file, const NavMesh& mesh) const {
    const std::vector<std::uint8_t> bytes = mesh.toBytes();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temporary = file;
    // The suffix keeps the temporary file in the same folder as the final one, so the rename does
    // not have to cross file systems.
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the
        // stream state tested next. It also releases the file before the rename.
        out.close();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // Reusing ec is harmless: the failure has already been detected, and a failed removal is
        // ignored.
        std::filesystem::remove(temporary, ec);
        Log::warning("navigation: could not write cache file " + file.string() +
                     "; the surface will be built again next time");
    }
}

void Navigation::advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    for (NavAgent* agent : agents_)
        if (agent->isActiveAndEnabled()) agent->advance(seconds);
}

void Navigation::sceneUnloading() { clear(); }

void Navigation::sceneLoaded() {
    NavigationSection base;
    // Only the build settings are copied from the service; the layer masks keep the section's
    // defaults unless the scene names others.
    static_cast<NavBuildSettings&>(base) = settings_;
    const NavigationSection section = activeSection(world_.scenes(), "navigation", base);
    rebuild(section, section.surfaceLayers());
}

void Navigation::addAgent(NavAgent& agent) { agents_.push_back(&agent); }

void Navigation::removeAgent(NavAgent& agent) {
    // Keeps the remaining agents in creation order, and does nothing for an agent that is not
    // listed.
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

}  // namespace samerti
