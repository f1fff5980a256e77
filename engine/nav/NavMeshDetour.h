#pragma once
// Private to engine/nav: the Detour objects behind a NavMesh, shared by the mesh's queries and
// the agents that walk it.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>

#include "engine/math/Vec.h"
#include "engine/nav/NavMesh.h"

namespace samerti {

struct DetourMeshFree {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct DetourQueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// Every polygon of our surfaces carries this flag; the filter asks for it.
inline constexpr unsigned short kWalkFlag = 1;

struct NavMesh::Detour {
    NavBuildSettings settings;
    std::unique_ptr<dtNavMesh, DetourMeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, DetourQueryFree> query;
    dtQueryFilter filter;

    // The polygon nearest to `point` within a box of these half sizes (metres), and the nearest
    // point on it; 0 when there is none.
    dtPolyRef nearest(Vec3 point, Vec3 halfExtents, Vec3& onSurface) const;
};

inline const float* asFloats(const Vec3& v) { return &v.x; }
inline float* asFloats(Vec3& v) { return &v.x; }
inline Vec3 toVec3(const float* f) { return {f[0], f[1], f[2]}; }

}  // namespace samerti
