/*
 * Turns triangles into a walkable surface with Recast, wraps the result for Detour, saves and
 * loads it as bytes, and answers point and path queries. build and fromBytes both end in wrap,
 * which creates the Detour mesh, its query object and the polygon filter, and takes over the data
 * buffer whether it succeeds or fails. Build failures come back as a status and a message, to
 * which BuildContext adds Recast's own first error. A surface is a single tile, so toBytes reads
 * tile 0 and build limits the grid to what one tile can hold.
 */
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

#include "engine/nav/NavHash.h"
#include "engine/nav/NavMeshDetour.h"

namespace samerti {

namespace {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads Vec3 arrays as float triples");

// Detour's own limits for one surface.
constexpr int kMaxSearchNodes = 4096;
// Also the size of a stack array in findPath; a path that crosses more polygons is cut there and
// comes back as Partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxStraightPath = 256;

// Recast reports its failures through a context; keep the first error for the message.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Only the first error is kept, as later ones tend to be its consequences. `msg` is copied
        // by its given length.
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, size_t(len));
    }
};

// One deleter with an overload for each Recast type, so that RecastPtr frees whatever a build has
// allocated at any early return.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

NavMeshBuild failed(std::string why) {
    NavMeshBuild result;
    result.status = NavBuildStatus::Failed;
    result.error = std::move(why);
    return result;
}

NavMeshBuild failedStep(const char* step, const BuildContext& ctx) {
    std::string why = std::string("could not ") + step;
    if (!ctx.firstError.empty()) why += " (" + ctx.firstError + ")";
    return failed(why);
}

// Byte form: a fixed header in machine byte order (the cache stays on the machine that wrote
// it), then Detour's own tile data.
constexpr char kMagic[4] = {'S', 'M', 'N', 'V'};
// Raise this when the header or the settings change their layout or meaning: a change that keeps
// the same size would otherwise go unnoticed when an older file is read.
constexpr std::uint32_t kFormatVersion = 1;

static_assert(sizeof(NavBuildSettings) == 7 * sizeof(float),
              "the byte form stores the settings as they lie in memory");

// Copied to and from the bytes with memcpy, so member order and types are the file format: 4 + 4 +
// 28 + 4 + 8 = 48 bytes. The checksum falls at offset 40, so no padding is needed.
struct ByteHeader {
    char magic[4];
    std::uint32_t version;
    NavBuildSettings settings;
    std::uint32_t dataSize;
    std::uint64_t checksum;  // of the tile data
};

constexpr float kMaxAgentSize = 100;
constexpr float kMinCell = 0.01f;
constexpr float kMaxCell = 10;
constexpr float kMaxRegionArea = 10000;

std::string describeMetres(double metres) {
    // Converting a double beyond the range of long long is undefined, so huge and non-finite sizes
    // get words instead; 1e9 m is a million km.
    if (!std::isfinite(metres) || metres > 1e9) return "more than a million km";
    return std::to_string(static_cast<long long>(metres));
}

}  // namespace

// Returns an empty string for usable settings, otherwise the first problem found. Both build and
// fromBytes call it first, so later arithmetic may divide by the cell sizes.
std::string NavBuildSettings::check() const {
    auto finitePositive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!finitePositive(agentRadius) || agentRadius > kMaxAgentSize)
        return "agentRadius must be > 0 and at most 100";
    if (!finitePositive(agentHeight) || agentHeight > kMaxAgentSize)
        return "agentHeight must be > 0 and at most 100";
    if (!std::isfinite(agentMaxClimb) || agentMaxClimb < 0 || agentMaxClimb > kMaxAgentSize)
        return "agentMaxClimb must be >= 0 and at most 100";
    if (!std::isfinite(agentMaxSlope) || agentMaxSlope < 0 || agentMaxSlope >= 90)
        return "agentMaxSlope must be in [0, 90)";
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(cellSize >= kMinCell && cellSize <= kMaxCell)) return "cellSize must be in [0.01, 10]";
    if (!(cellHeight >= kMinCell && cellHeight <= kMaxCell))
        return "cellHeight must be in [0.01, 10]";
    if (!std::isfinite(minRegionArea) || minRegionArea < 0 || minRegionArea > kMaxRegionArea)
        return "minRegionArea must be >= 0 and at most 10000";
    // Voxel counts the build derives from these must fit Recast's ints.
    if (agentHeight / cellHeight > 10000 || agentRadius / cellSize > 10000)
        return "the agent is more than 10000 cells tall or wide: raise cellSize or cellHeight";
    // Recast needs a walkable height of at least 3 cells; build rounds the ratio up, so a ratio of
    // 3 or more meets that.
    if (agentHeight < 3 * cellHeight) return "agentHeight must be at least 3 cellHeight";
    return {};
}

float NavPath::length() const {
    float total = 0;
    for (size_t i = 1; i < corners.size(); ++i) total += distance(corners[i - 1], corners[i]);
    return total;
}

// Gives 0 both when the query fails and when no polygon lies in the box; `onSurface` is written
// only when a polygon is found.
dtPolyRef NavMesh::Detour::nearest(Vec3 point, Vec3 halfExtents, Vec3& onSurface) const {
    dtPolyRef ref = 0;
    float found[3];
    if (dtStatusFailed(
            query->findNearestPoly(asFloats(point), asFloats(halfExtents), &filter, &ref, found)))
        return 0;
    if (ref) onSurface = toVec3(found);
    return ref;
}

NavMesh::NavMesh(std::unique_ptr<Detour> detour) : detour_(std::move(detour)) {}
// Defined here, where Detour is a complete type, because unique_ptr needs that to destroy it. A
// moved-from surface holds no Detour and may only be assigned to or destroyed.
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

const NavBuildSettings& NavMesh::settings() const { return detour_->settings; }

int NavMesh::polygonCount() const {
    const dtNavMesh& mesh = *detour_->mesh;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header)
            count += tile->header->polyCount;
    return count;
}

NavMeshBuild NavMesh::build(std::span<const Vec3> vertices, std::span<const int> indices,
                            const NavBuildSettings& s) {
    if (std::string problem = s.check(); !problem.empty()) return failed(problem);
    if (indices.size() % 3 != 0)
        return failed("the index count " + std::to_string(indices.size()) +
                      " is not a multiple of 3");
    // Recast reads vertices through these indices without checking them, so each index is tested
    // first.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || size_t(indices[i]) >= vertices.size())
            return failed("index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                          ", outside the " + std::to_string(vertices.size()) + " vertices");
    for (const Vec3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return failed("a vertex is not a finite number");
    NavMeshBuild nothing;
    nothing.status = NavBuildStatus::NothingWalkable;
    // Past this point there is at least one index and all are in range, so vertices[0] exists.
    if (indices.empty()) return nothing;

    const float* verts = asFloats(vertices[0]);
    const int nverts = int(vertices.size());
    const int ntris = int(indices.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Sizes become whole cells, rounded against the agent: height and radius up, climb down. With
    // cellHeight 0.5, a height of 1.75 becomes 4 cells and a climb of 0.75 becomes 1; with
    // cellSize 0.25, a radius of 0.6 becomes 3.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = int(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Square metres to cells: an area of 2 at cellSize 0.25 is 2 / 0.0625 = 32. mergeRegionArea
    // below is already in cells, so the ground it stands for grows with cellSize.
    cfg.minRegionArea = int(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = 6 * s.cellSize;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // A cell of margin all round: a geometry flat in x or z (one wall) still gets a grid.
    for (int axis : {0, 2}) {
        cfg.bmin[axis] -= cfg.cs;
        cfg.bmax[axis] += cfg.cs;
    }
    // Voxels round a floor's height up to the next cell boundary. Starting the grid just below
    // a multiple of the cell height puts that boundary a hair above every floor whose height is
    // a multiple of it (the house's floors), so agents stand on them, not a cell above.
    cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - 0.999f * cfg.ch;
    // One tile addresses its vertices with 16 bits; keep well inside that. Sized in doubles
    // first: a huge level (a wall scaled by 3e38) overflows float and int grid sizes.
    constexpr double kMaxGrid = 4000;
    // Worked out after the margins were added, so these are the sizes the grid will have. The
    // tests below are negated so that infinity and NaN fail them too.
    const double across = (double(cfg.bmax[0]) - double(cfg.bmin[0])) / cfg.cs;
    const double deep = (double(cfg.bmax[2]) - double(cfg.bmin[2])) / cfg.cs;
    const double tall = (double(cfg.bmax[1]) - double(cfg.bmin[1])) / cfg.ch;
    if (!(across <= kMaxGrid && deep <= kMaxGrid))
        return failed("the level is " + describeMetres(across * cfg.cs) + " x " +
                      describeMetres(deep * cfg.cs) + " m, too large for one surface at cellSize " +
                      std::to_string(s.cellSize));
    if (!(tall <= 65535))
        return failed("the level is " + describeMetres(tall * cfg.ch) +
                      " m tall, too tall for one surface at cellHeight " +
                      std::to_string(s.cellHeight));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Walkable by slope alone, whichever way the triangle winds: level geometry comes from
    // colliders, which do not care about winding.
    const float walkableCos = std::cos(s.agentMaxSlope * kDeg2Rad);
    std::vector<unsigned char> areas(size_t(ntris), RC_NULL_AREA);
    for (int t = 0; t < ntris; ++t) {
        const Vec3 a = vertices[size_t(indices[3 * t])];
        const Vec3 n = normalized(cross(vertices[size_t(indices[3 * t + 1])] - a,
                                        vertices[size_t(indices[3 * t + 2])] - a));
        // The y part of a unit normal is the cosine of the slope. At a limit of 60 degrees
        // walkableCos is 0.5, so a 45 degree ramp (0.71) passes and an upright wall (0) does not.
        if (std::abs(n.y) >= walkableCos) areas[size_t(t)] = RC_WALKABLE_AREA;
    }

    BuildContext ctx;
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return failedStep("make the height field", ctx);
    if (!rcRasterizeTriangles(&ctx, verts, nverts, indices.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return failedStep("rasterise the triangles", ctx);
    // Order matters: this filter turns low obstacles the agent can climb into walkable spans,
    // which the ledge and headroom filters must then judge. Run after them, it could bring back
    // spans they had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return failedStep("compact the height field", ctx);
    solid.reset();
    // Pulls the walkable area back from walls and drops by the agent's radius, so that paths can
    // treat the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return failedStep("erode the walkable area", ctx);
    // Watershed regions give the best polygons for rooms and open ground alike.
    if (!rcBuildDistanceField(&ctx, *chf)) return failedStep("build the distance field", ctx);
    // Needs the distance field made just before. The 0 is the border width, as a single tile has
    // no neighbours to overlap.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return failedStep("build the regions", ctx);

    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return failedStep("trace the contours", ctx);
    RecastPtr<rcPolyMesh> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly))
        return failedStep("build the polygons", ctx);
    // Not a failure: every step worked, but no polygon survived the filters, the erosion and the
    // region limits.
    if (poly->npolys == 0) return nothing;
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail))
        return failedStep("build the height detail", ctx);
    // Released only now, since the height detail is sampled from the compact field.
    chf.reset();
    contours.reset();

    // The filter set up in wrap lets through only polygons with kWalkFlag, so a flag of 0 shuts a
    // polygon out of the queries.
    for (int i = 0; i < poly->npolys; ++i)
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // In metres here, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // On success `data` comes from Detour's allocator and belongs to this function until wrap
    // takes it.
    if (!dtCreateNavMeshData(&params, &data, &size))
        return failed("could not pack the surface (" + std::to_string(poly->nverts) +
                      " vertices, " + std::to_string(poly->npolys) +
                      " polygons: too large for one surface?)");
    std::string error;
    auto detour = wrap(data, size, s, error);
    if (!detour) return failed(error);
    NavMeshBuild built;
    built.status = NavBuildStatus::Built;
    built.mesh.emplace(NavMesh(std::move(detour)));
    return built;
}

// Owns `data` from the call on: a failure before the mesh takes it frees it here, so callers must
// not free it afterwards. The buffer must come from Detour's allocator, because dtFree releases
// it.
std::unique_ptr<NavMesh::Detour> NavMesh::wrap(unsigned char* data, int size,
                                               const NavBuildSettings& settings,
                                               std::string& error) {
    auto detour = std::make_unique<NavMesh::Detour>();
    detour->settings = settings;
    detour->mesh.reset(dtAllocNavMesh());
    if (!detour->mesh) {
        dtFree(data);
        error = "out of memory for the surface";
        return nullptr;
    }
    // With DT_TILE_FREE_DATA the mesh owns `data` once init succeeds; until then we do.
    const dtStatus status = detour->mesh->init(data, size, DT_TILE_FREE_DATA);
    if (dtStatusFailed(status)) {
        dtFree(data);
        error = dtStatusDetail(status, DT_WRONG_MAGIC) || dtStatusDetail(status, DT_WRONG_VERSION)
                    ? "the surface data is not Detour data of this version"
                    : "Detour refused the surface data";
        return nullptr;
    }
    detour->query.reset(dtAllocNavMeshQuery());
    if (!detour->query ||
        dtStatusFailed(detour->query->init(detour->mesh.get(), kMaxSearchNodes))) {
        // No dtFree here, since the mesh already owns the data.
        error = "out of memory for the surface queries";
        return nullptr;
    }
    detour->filter.setIncludeFlags(kWalkFlag);
    detour->filter.setExcludeFlags(0);
    return detour;
}

std::vector<std::uint8_t> NavMesh::toBytes() const {
    // The cast picks the public const overload of getTile. A surface made by wrap has its whole
    // content in tile 0.
    const dtMeshTile* tile = static_cast<const dtNavMesh&>(*detour_->mesh).getTile(0);
    ByteHeader header{};
    std::memcpy(header.magic, kMagic, 4);
    header.version = kFormatVersion;
    header.settings = detour_->settings;
    header.dataSize = std::uint32_t(tile->dataSize);
    header.checksum = fnv1a(std::span(tile->data, size_t(tile->dataSize)));
    std::vector<std::uint8_t> bytes(sizeof header + size_t(tile->dataSize));
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, tile->data, size_t(tile->dataSize));
    return bytes;
}

// The checks run from cheap to costly: size, magic, version, settings, length and last the
// checksum over all the tile data. `bytes` is only read; the mesh gets its own copy.
Result<NavMesh> NavMesh::fromBytes(std::span<const std::uint8_t> bytes) {
    ByteHeader header;
    if (bytes.size() < sizeof header) return fail("it is too short to be a surface");
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, 4) != 0) return fail("it is not a surface file");
    if (header.version != kFormatVersion)
        return fail("it has format version " + std::to_string(header.version) + ", not " +
                    std::to_string(kFormatVersion));
    if (std::string problem = header.settings.check(); !problem.empty())
        return fail("its settings are invalid: " + problem);
    const auto data = bytes.subspan(sizeof header);
    if (data.size() != header.dataSize)
        return fail("it holds " + std::to_string(data.size()) + " bytes of surface, not " +
                    std::to_string(header.dataSize));
    if (fnv1a(data) != header.checksum) return fail("its checksum does not match");
    // Allocated with dtAlloc rather than new, because the mesh or wrap will release it through
    // Detour.
    auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
    if (!copy) return fail("out of memory for the surface");
    std::memcpy(copy, data.data(), data.size());
    std::string why;
    auto detour = wrap(copy, int(data.size()), header.settings, why);
    if (!detour) return fail(why);
    return NavMesh(std::move(detour));
}

NavPoint NavMesh::samplePosition(Vec3 point, float maxDistance) const {
    NavPoint result;
    // Catches zero, negative, NaN and infinite distances; the result then keeps its default
    // status.
    if (!(maxDistance > 0) || !std::isfinite(maxDistance)) return result;
    Vec3 found;
    if (!detour_->nearest(point, {maxDistance, maxDistance, maxDistance}, found)) return result;
    const float d = distance(point, found);
    // The search box is a cube, so its corners lie farther off than maxDistance. With a limit of
    // 1, a surface point offset by (0.8, 0, 0.8) fits the box but is 1.13 away and is refused.
    if (d > maxDistance) return result;
    result.status = NavStatus::Success;
    result.position = found;
    result.distance = d;
    return result;
}

NavPath NavMesh::findPath(Vec3 from, Vec3 to, float snapDistance) const {
    NavPath result;
    if (!(snapDistance > 0)) return result;
    const Vec3 box{snapDistance, snapDistance, snapDistance};
    Vec3 start;
    Vec3 end;
    const dtPolyRef startRef = detour_->nearest(from, box, start);
    const dtPolyRef endRef = detour_->nearest(to, box, end);
    if (!startRef || !endRef) return result;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    const dtStatus status =
        detour_->query->findPath(startRef, endRef, asFloats(start), asFloats(end), &detour_->filter,
                                 polys, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return result;
    // For an unreachable goal Detour still gives a path, to the nearest polygon it got to. The end
    // point moves onto that polygon so that the straight path stays within the polygons found.
    const bool partial = polys[count - 1] != endRef;
    if (partial)
        detour_->query->closestPointOnPoly(polys[count - 1], asFloats(end), asFloats(end), nullptr);
    float points[3 * kMaxStraightPath];
    int pointCount = 0;
    if (dtStatusFailed(detour_->query->findStraightPath(asFloats(start), asFloats(end), polys,
                                                        count, points, nullptr, nullptr,
                                                        &pointCount, kMaxStraightPath)))
        return result;
    // Status and corners are filled in only after both searches have worked, so each earlier
    // return hands back a default result without corners.
    result.status = partial ? NavStatus::Partial : NavStatus::Success;
    result.corners.reserve(size_t(pointCount));
    for (int i = 0; i < pointCount; ++i) result.corners.push_back(toVec3(points + 3 * i));
    return result;
}

}  // namespace samerti
