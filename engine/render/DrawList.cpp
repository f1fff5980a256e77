/*
 * Turns a frame's mesh instances into one camera's drawing order. Instances are filtered by layer
 * and view, split into opaque and transparent, sorted for batching or for blending, and cut into
 * runs. Runs index the order and the order indexes the items, so the items must not be rearranged
 * while the list is in use.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace samerti {

// A clip-space point is inside where x, y and z lie between -w and w, so each plane is the last
// row plus or minus another. Dividing by the normal's length makes a plane's value a distance,
// which sphereInside compares with the radius.
Frustum frustumOf(const Mat4& vp) {
    auto row = [&](int r) { return Vec4{vp(r, 0), vp(r, 1), vp(r, 2), vp(r, 3)}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : f) {
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (len > 0) p = p / len;
    }
    return f;
}

// A sphere is out only when wholly behind one plane: a centre 2 units behind is out with radius 1
// and in with radius 3. Near the corners some unseen spheres still pass.
bool sphereInside(const Frustum& f, Vec3 c, float r) {
    for (const Vec4& p : f)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
}

float maxScale(const Mat4& m) {
    auto len2 = [&](int c) { return m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c); };
    return std::sqrt(std::max({len2(0), len2(1), len2(2)}));
}

namespace {

// Only neighbours merge, so transparent instances keep their depth order and one mesh may appear
// in several runs.
void addRuns(std::span<const DrawItem> items, const std::vector<int>& order, std::size_t begin,
             std::size_t end, std::vector<DrawRun>& runs) {
    runs.clear();
    std::size_t start = begin;
    while (start < end) {
        const DrawItem& first = items[std::size_t(order[start])];
        std::size_t next = start + 1;
        while (next < end && items[std::size_t(order[next])].mesh == first.mesh &&
               items[std::size_t(order[next])].texture == first.texture)
            ++next;
        runs.push_back({first.mesh, first.texture, start, next - start});
        start = next;
    }
}

}  // namespace

void buildDrawList(std::span<const DrawItem> items, const Mat4& viewProjection, Vec3 eye,
                   std::uint32_t layerMask, DrawList& out) {
    const Frustum frustum = frustumOf(viewProjection);
    out.order.clear();
    out.culled = 0;
    std::vector<int>& order = out.order;
    // Opaque ones first; the transparent ones gather at the back as they come.
    std::size_t transparentFrom = 0;
    std::vector<int>& transparent = out.transparentScratch;
    transparent.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        // Masking the layer keeps the shift below 32, beyond which it is undefined. An instance
        // skipped here does not count as culled.
        if (!((layerMask >> (item.layer & 31)) & 1u)) continue;
        if (!sphereInside(frustum, item.centre, item.radius)) {
            ++out.culled;
            continue;
        }
        (item.color.a < 1 ? transparent : order).push_back(int(i));
    }
    transparentFrom = order.size();
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const DrawItem &x = items[std::size_t(a)], &y = items[std::size_t(b)];
        return x.mesh != y.mesh ? x.mesh < y.mesh : x.texture < y.texture;
    });
    std::sort(transparent.begin(), transparent.end(), [&](int a, int b) {
        return lengthSquared(items[std::size_t(a)].centre - eye) >
               lengthSquared(items[std::size_t(b)].centre - eye);
    });
    order.insert(order.end(), transparent.begin(), transparent.end());
    out.opaqueCount = transparentFrom;
    addRuns(items, order, 0, out.opaqueCount, out.opaqueRuns);
    addRuns(items, order, out.opaqueCount, order.size(), out.transparentRuns);
}

}  // namespace samerti
