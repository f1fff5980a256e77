#include "engine/physics/TriangleTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace samerti {

namespace {

constexpr std::uint32_t kLeafSize = 4;  // a leaf is made once a node holds this few triangles
constexpr std::uint32_t kLeafMost = 8;  // ... or this few when splitting would not pay
constexpr int kBins = 12;               // candidate splits per axis when building
// Beyond this depth nodes are halved by count, so no ray needs more than kStack open nodes.
constexpr int kSahDepth = 24;
constexpr int kStack = 64;
// Slab distances are rounded; stretching the far one by this much keeps a ray that grazes a box
// from being culled before it reaches a triangle lying on the box's face.
constexpr float kFarStretch = 1.0000004f;
constexpr float kHuge = std::numeric_limits<float>::infinity();

struct Box {
    float lo[3] = {kHuge, kHuge, kHuge};
    float hi[3] = {-kHuge, -kHuge, -kHuge};

    void grow(const float p[3]) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    void grow(const Box& b) {
        grow(b.lo);
        grow(b.hi);
    }
    // Half the surface area, the chance (up to a factor) that a ray meets the box.
    [[nodiscard]] float area() const {
        if (lo[0] > hi[0]) return 0;
        const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
        return x * y + y * z + z * x;
    }
};

}  // namespace

struct TriangleTree::Builder {
    TriangleTree& tree;
    std::vector<Triangle> triangles;       // mesh order, arealess ones left out
    std::vector<std::uint32_t> meshIndex;  // of each of `triangles`
    std::vector<Box> boxes;                // of each of `triangles`
    std::vector<float> centroids;          // three per triangle
    std::vector<std::uint32_t> order;      // the tree's order, made by partitioning

    // Makes `node` over order[begin, end) and, unless it is a leaf, its children.
    void split(std::uint32_t node, std::uint32_t begin, std::uint32_t end, int depth) {
        Box bounds, central;
        for (std::uint32_t i = begin; i < end; ++i) {
            bounds.grow(boxes[order[i]]);
            central.grow(&centroids[size_t(order[i]) * 3]);
        }
        Node& n = tree.nodes_[node];
        std::copy(bounds.lo, bounds.lo + 3, n.box);
        std::copy(bounds.hi, bounds.hi + 3, n.box + 3);
        n.first = begin;
        n.count = end - begin;
        const std::uint32_t count = end - begin;
        if (count <= kLeafSize) return;

        int widest = 0;
        for (int a = 1; a < 3; ++a)
            if (central.hi[a] - central.lo[a] > central.hi[widest] - central.lo[widest]) widest = a;
        std::uint32_t mid = begin;
        if (depth < kSahDepth && central.hi[widest] > central.lo[widest]) {
            // Binned surface area heuristic: the split that leaves rays the fewest triangles.
            float bestCost = kHuge;
            int bestAxis = -1, bestBin = 0;
            for (int a = 0; a < 3; ++a) {
                const float lo = central.lo[a], extent = central.hi[a] - lo;
                if (!(extent > 0)) continue;
                const float perBin = float(kBins) / extent;
                Box bins[kBins];
                std::uint32_t counts[kBins] = {};
                for (std::uint32_t i = begin; i < end; ++i) {
                    const int b = binOf(order[i], a, lo, perBin);
                    bins[b].grow(boxes[order[i]]);
                    ++counts[b];
                }
                float rightArea[kBins];
                std::uint32_t rightCount[kBins];
                Box right;
                std::uint32_t inRight = 0;
                for (int b = kBins - 1; b > 0; --b) {
                    right.grow(bins[b]);
                    inRight += counts[b];
                    rightArea[b] = right.area();
                    rightCount[b] = inRight;
                }
                Box left;
                std::uint32_t inLeft = 0;
                for (int b = 0; b < kBins - 1; ++b) {
                    left.grow(bins[b]);
                    inLeft += counts[b];
                    if (inLeft == 0 || rightCount[b + 1] == 0) continue;
                    const float cost =
                        left.area() * float(inLeft) + rightArea[b + 1] * float(rightCount[b + 1]);
                    if (cost < bestCost) {
                        bestCost = cost;
                        bestAxis = a;
                        bestBin = b;
                    }
                }
            }
            if (bestAxis >= 0) {
                if (count <= kLeafMost && bestCost >= bounds.area() * float(count)) return;
                const float lo = central.lo[bestAxis];
                const float perBin = float(kBins) / (central.hi[bestAxis] - lo);
                mid = std::uint32_t(std::partition(order.begin() + begin, order.begin() + end,
                                                   [&](std::uint32_t t) {
                                                       return binOf(t, bestAxis, lo, perBin) <=
                                                              bestBin;
                                                   }) -
                                    order.begin());
            }
        }
        if (mid == begin || mid == end) {
            // Too deep, or every centre in one spot: halve by count along the widest axis.
            mid = begin + count / 2;
            std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                             [&](std::uint32_t x, std::uint32_t y) {
                                 return centroids[size_t(x) * 3 + size_t(widest)] <
                                        centroids[size_t(y) * 3 + size_t(widest)];
                             });
        }
        const auto children = std::uint32_t(tree.nodes_.size());
        tree.nodes_.resize(tree.nodes_.size() + 2);
        tree.nodes_[node].first = children;
        tree.nodes_[node].count = 0;
        split(children, begin, mid, depth + 1);
        split(children + 1, mid, end, depth + 1);
    }

    // `perBin`: bins per metre along `axis`.
    [[nodiscard]] int binOf(std::uint32_t t, int axis, float lo, float perBin) const {
        const float at = (centroids[size_t(t) * 3 + size_t(axis)] - lo) * perBin;
        return std::clamp(int(at), 0, kBins - 1);
    }
};

TriangleTree::TriangleTree(const TriangleMesh& mesh) {
    Builder b{*this, {}, {}, {}, {}, {}};
    const size_t count = mesh.triangleCount();
    b.triangles.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Vec3 p[3] = {mesh.vertices[mesh.indices[i * 3]],
                           mesh.vertices[mesh.indices[i * 3 + 1]],
                           mesh.vertices[mesh.indices[i * 3 + 2]]};
        if (lengthSquared(cross(p[1] - p[0], p[2] - p[0])) == 0) continue;
        Triangle t{};
        Box box;
        for (int k = 0; k < 3; ++k) {
            float* corner = k == 0 ? t.a : k == 1 ? t.b : t.c;
            corner[0] = p[k].x;
            corner[1] = p[k].y;
            corner[2] = p[k].z;
            box.grow(corner);
        }
        b.triangles.push_back(t);
        b.meshIndex.push_back(std::uint32_t(i));
        b.boxes.push_back(box);
        for (int a = 0; a < 3; ++a) b.centroids.push_back((t.a[a] + t.b[a] + t.c[a]) / 3);
    }
    if (b.triangles.empty()) return;
    b.order.resize(b.triangles.size());
    for (size_t i = 0; i < b.order.size(); ++i) b.order[i] = std::uint32_t(i);
    nodes_.reserve(b.triangles.size() / kLeafSize * 2 + 1);
    nodes_.resize(1);
    b.split(0, 0, std::uint32_t(b.order.size()), 0);
    triangles_.reserve(b.order.size());
    meshIndex_.reserve(b.order.size());
    for (std::uint32_t t : b.order) {
        triangles_.push_back(b.triangles[t]);
        meshIndex_.push_back(b.meshIndex[t]);
    }
}

std::optional<TriangleTreeHit> TriangleTree::nearest(Vec3 origin, Vec3 direction,
                                                     float maxAlong) const {
    if (nodes_.empty() || !(maxAlong > 0)) return std::nullopt;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};

    // The watertight test shears the ray onto its dominant axis, kz, so that it becomes the
    // line x = y = 0; the triangle is then hit when the origin lies inside its 2D projection.
    int kz = 0;
    if (std::abs(d[1]) > std::abs(d[kz])) kz = 1;
    if (std::abs(d[2]) > std::abs(d[kz])) kz = 2;
    if (!(d[kz] != 0)) return std::nullopt;
    int kx = (kz + 1) % 3, ky = (kx + 1) % 3;
    if (d[kz] < 0) std::swap(kx, ky);  // keeps the winding, so signs below mean the same
    const float sx = d[kx] / d[kz], sy = d[ky] / d[kz], sz = 1.0f / d[kz];

    // Slab tests read, per axis, the box side the ray enters by and the one it leaves by. A
    // direction with (next to) nothing along an axis gets a finite inverse, so no 0 * infinity.
    const auto inverseOf = [](float v) { return 1.0f / (std::abs(v) >= 1e-30f ? v : 1e-30f); };
    const float ix = inverseOf(d[0]), iy = inverseOf(d[1]), iz = inverseOf(d[2]);
    const int inX = ix < 0 ? 3 : 0, inY = iy < 0 ? 4 : 1, inZ = iz < 0 ? 5 : 2;
    const int outX = 3 - inX, outY = 5 - inY, outZ = 7 - inZ;
    const float ox = o[0], oy = o[1], oz = o[2];

    float best = maxAlong;
    std::uint32_t hit = std::numeric_limits<std::uint32_t>::max();
    // Where the ray enters a node's box, or a negative number when it misses or starts past best.
    const auto enters = [&](const Node& n) {
        const float* b = n.box;
        const float near = std::max(std::max((b[inX] - ox) * ix, (b[inY] - oy) * iy),
                                    std::max((b[inZ] - oz) * iz, 0.0f));
        const float far =
            std::min(std::min((b[outX] - ox) * ix, (b[outY] - oy) * iy), (b[outZ] - oz) * iz) *
            kFarStretch;
        return near <= std::min(far, best) ? near : -1.0f;
    };
    const auto testLeaf = [&](const Node& n) {
        for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
            const Triangle& t = triangles_[i];
            const float az = t.a[kz] - o[kz], bz = t.b[kz] - o[kz], cz = t.c[kz] - o[kz];
            const float ax = t.a[kx] - o[kx] - sx * az, ay = t.a[ky] - o[ky] - sy * az;
            const float bx = t.b[kx] - o[kx] - sx * bz, by = t.b[ky] - o[ky] - sy * bz;
            const float cx = t.c[kx] - o[kx] - sx * cz, cy = t.c[ky] - o[ky] - sy * cz;
            float u = cx * by - cy * bx, v = ax * cy - ay * cx, w = bx * ay - by * ax;
            if (u == 0 || v == 0 || w == 0) {
                // On an edge in float: decide it in double so neighbours agree on who owns it.
                u = float(double(cx) * double(by) - double(cy) * double(bx));
                v = float(double(ax) * double(cy) - double(ay) * double(cx));
                w = float(double(bx) * double(ay) - double(by) * double(ax));
            }
            if ((u < 0 || v < 0 || w < 0) && (u > 0 || v > 0 || w > 0)) continue;
            const float det = u + v + w;
            if (det == 0) continue;  // the ray lies in the triangle's plane
            const float along = (u * sz * az + v * sz * bz + w * sz * cz) / det;
            if (!(along > 0) || along > best) continue;
            best = along;
            hit = i;
        }
    };

    struct Open {
        std::uint32_t node;
        float near;
    };
    Open stack[kStack];
    int top = 0;
    if (enters(nodes_[0]) >= 0) stack[top++] = {0, 0};
    while (top > 0) {
        const Open open = stack[--top];
        if (open.near > best) continue;
        std::uint32_t node = open.node;
        for (;;) {
            const Node& n = nodes_[node];
            if (n.count > 0) {
                testLeaf(n);
                break;
            }
            const float l = enters(nodes_[n.first]), r = enters(nodes_[n.first + 1]);
            if (l < 0 && r < 0) break;
            if (l < 0 || r < 0) {
                node = l < 0 ? n.first + 1 : n.first;
                continue;
            }
            // Both: the nearer now, the farther once the nearer is done with.
            const bool leftFirst = l <= r;
            stack[top++] = {leftFirst ? n.first + 1 : n.first, leftFirst ? r : l};
            node = leftFirst ? n.first : n.first + 1;
        }
    }
    if (hit == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    const Triangle& t = triangles_[hit];
    const Vec3 a{t.a[0], t.a[1], t.a[2]}, b{t.b[0], t.b[1], t.b[2]}, c{t.c[0], t.c[1], t.c[2]};
    return TriangleTreeHit{best, meshIndex_[hit], cross(b - a, c - a)};
}

}  // namespace samerti
