#pragma once
// NavMesh: the surface agents walk on, built from a level's walkable triangles, with the queries
// the game asks of it (nearest navigable point, a path between two points) and a byte form for
// the navigation cache.
//
// Contents: build settings, query results, the surface itself.
//
// All positions are world space in metres, Y up. Points on the surface lie on floors whose height
// is a multiple of cellHeight, and up to one cellHeight above other ground (voxels round heights
// up). A surface is one piece (no tiles): it suits levels up to about 500 m across at the default
// cell size, and a larger one fails to build with a message saying so. Queries are not
// thread-safe: use a surface from one thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Vec.h"

namespace samerti {

// How the surface is carved out of the geometry, tuned for a humanoid in a house and a forest.
struct NavBuildSettings {
    float agentRadius = 0.3f;    // metres, (0, 100]: the surface keeps this far from walls, so a
                                 // doorway needs about 2 radius + 2 cellSize (0.9 m) to stay open
    float agentHeight = 1.8f;    // metres, (0, 100]: floor under a lower ceiling is not walkable
    float agentMaxClimb = 0.4f;  // metres, [0, 100]: steps and kerbs up to this are walked over
    float agentMaxSlope = 45.f;  // degrees, [0, 90): steeper ground is not walkable
    float cellSize = 0.15f;      // metres, [0.01, 10]: horizontal voxel size; half the radius
                                 // keeps doorways open, finer is more exact and slower to build
    float cellHeight = 0.1f;     // metres, [0.01, 10]: vertical voxel size
    float minRegionArea = 2.5f;  // square metres, [0, 10000]: smaller islands (table tops) go

    // "" when every value is within its limits, else what is wrong ("agentRadius must be > 0").
    [[nodiscard]] std::string check() const;
    friend bool operator==(const NavBuildSettings&, const NavBuildSettings&) = default;
};

// Outcome of a query, told apart as Detour does.
enum class NavStatus {
    Success,  // the full answer
    Partial,  // a path that ends as near the goal as the surface allows (the goal is cut off)
    Failure,  // no answer: no surface near the point, or bad parameters
};

// A navigable point.
struct NavPoint {
    NavStatus status = NavStatus::Failure;
    Vec3 position;       // on the surface (metres); meaningless on failure
    float distance = 0;  // metres from the queried point to `position`

    [[nodiscard]] bool found() const { return status != NavStatus::Failure; }
};

// A path as the corners of a straight line string pulled through the surface.
struct NavPath {
    NavStatus status = NavStatus::Failure;
    std::vector<Vec3> corners;  // start point first, end point last; empty on failure

    [[nodiscard]] bool found() const { return status != NavStatus::Failure; }
    [[nodiscard]] float length() const;  // metres along the corners
};

struct NavMeshBuild;

class NavMesh {
public:
    // Carves a surface out of triangle soup: `indices` holds three vertex indices per triangle
    // (either winding; a triangle is walkable when it is flat enough). An empty geometry or one
    // with nothing walkable gives status NothingWalkable; malformed input or a level too large
    // gives Failed with the reason.
    [[nodiscard]] static NavMeshBuild build(std::span<const Vec3> vertices,
                                            std::span<const int> indices,
                                            const NavBuildSettings& settings = {});

    // The byte form, for the cache: settings, the surface and a checksum.
    [[nodiscard]] std::vector<std::uint8_t> toBytes() const;
    // Reads what toBytes wrote; damaged or foreign bytes are a failure saying why ("its
    // checksum does not match").
    [[nodiscard]] static Result<NavMesh> fromBytes(std::span<const std::uint8_t> bytes);

    // The nearest navigable point no farther than `maxDistance` metres (> 0) from `point`.
    [[nodiscard]] NavPoint samplePosition(Vec3 point, float maxDistance) const;
    // The shortest path from `from` to `to`. Each end is first moved to the nearest navigable
    // point within `snapDistance` metres (> 0); an end with none there fails the query. A goal
    // the start cannot reach gives a Partial path to the nearest reachable point.
    [[nodiscard]] NavPath findPath(Vec3 from, Vec3 to, float snapDistance = 2.0f) const;

    [[nodiscard]] const NavBuildSettings& settings() const;
    [[nodiscard]] int polygonCount() const;

    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    ~NavMesh();

private:
    friend class NavAgent;  // walks the surface through the same Detour objects
    struct Detour;
    explicit NavMesh(std::unique_ptr<Detour> detour);
    // Wraps Detour tile data (allocated with dtAlloc; owned from here on, even on failure).
    static std::unique_ptr<Detour> wrap(unsigned char* data, int size,
                                        const NavBuildSettings& settings, std::string& error);
    std::unique_ptr<Detour> detour_;
};

enum class NavBuildStatus { Built, NothingWalkable, Failed };

struct NavMeshBuild {
    NavBuildStatus status = NavBuildStatus::Failed;
    std::optional<NavMesh> mesh;  // set when Built
    std::string error;            // why, when Failed
};

}  // namespace samerti
