// What a camera draws, worked out without a display: culling, drawing order and batching.
#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace samerti {
namespace {

// A camera at the origin looking along +Z, 60 degrees, near 0.1, far 100.
const Mat4 kViewProj = Mat4::perspective(60, 1, 0.1f, 100);

DrawItem item(Vec3 at, int mesh, int texture, float alpha = 1, int layer = 0) {
    DrawItem d{};
    d.model = Mat4::trs(at, Quat::identity(), Vec3::one());
    d.centre = at;
    d.radius = 0.5f;
    d.mesh = mesh;
    d.texture = texture;
    d.layer = layer;
    d.color = {1, 1, 1, alpha};
    return d;
}

TEST(DrawList, LeavesOutWhatIsBehindBeyondOrOnAnotherLayer) {
    const std::vector<DrawItem> items = {
        item({0, 0, 5}, 0, 0),        // seen
        item({0, 0, -5}, 0, 0),       // behind the camera
        item({0, 0, 150}, 0, 0),      // past the far plane
        item({40, 0, 5}, 0, 0),       // far off to the side
        item({0, 0, 5}, 0, 0, 1, 3),  // on a layer the camera does not draw
        item({0, 0, 0.3f}, 0, 0),     // straddles the near plane: still drawn
    };
    DrawList list;
    buildDrawList(items, kViewProj, {}, ~(1u << 3), list);
    std::vector<int> drawn = list.order;
    std::sort(drawn.begin(), drawn.end());  // one mesh and texture: their order is free
    EXPECT_EQ(drawn, (std::vector<int>{0, 5}));
    EXPECT_EQ(list.culled, 3);  // the other layer is not counted as culled
}

TEST(DrawList, OpaqueGroupsByMeshAndTextureTransparentGoesFarthestFirst) {
    const std::vector<DrawItem> items = {
        item({0, 0, 5}, 2, 1),       item({1, 0, 6}, 1, 0),       item({0, 1, 7}, 2, 1),
        item({0, 0, 8}, 1, 1),       item({0, 0, 3}, 1, 0, 0.5f), item({0, 0, 9}, 1, 0, 0.5f),
        item({0, 0, 6}, 2, 0, 0.5f), item({0, 0, 4}, 1, 0),
    };
    DrawList list;
    buildDrawList(items, kViewProj, {}, ~0u, list);
    ASSERT_EQ(list.opaqueCount, 5u);
    // Opaque: mesh 1 texture 0 (two), mesh 1 texture 1, mesh 2 texture 1 (two).
    ASSERT_EQ(list.opaqueRuns.size(), 3u);
    const std::pair<int, int> opaque[] = {{1, 0}, {1, 1}, {2, 1}};
    const size_t counts[] = {2, 1, 2};
    size_t next = 0;
    for (size_t r = 0; r < 3; ++r) {
        const DrawRun& run = list.opaqueRuns[r];
        EXPECT_EQ(std::pair(run.mesh, run.texture), opaque[r]) << r;
        EXPECT_EQ(run.first, next) << r;
        EXPECT_EQ(run.count, counts[r]) << r;
        for (size_t i = run.first; i < run.first + run.count; ++i) {
            EXPECT_EQ(items[size_t(list.order[i])].mesh, run.mesh);
            EXPECT_EQ(items[size_t(list.order[i])].texture, run.texture);
        }
        next += run.count;
    }
    // Transparent: 9, 6, 3 metres away; neighbours sharing mesh and texture would share a call,
    // but here the middle one differs, so each is a call of its own.
    EXPECT_EQ(std::vector<int>(list.order.begin() + 5, list.order.end()),
              (std::vector<int>{5, 6, 4}));
    ASSERT_EQ(list.transparentRuns.size(), 3u);
    EXPECT_EQ(list.transparentRuns[0].first, 5u);
    EXPECT_EQ(list.transparentRuns[2].first, 7u);
}

TEST(DrawList, TransparentNeighboursSharingMeshAndTextureShareACall) {
    const std::vector<DrawItem> items = {item({0, 0, 3}, 1, 0, 0.5f), item({0, 0, 9}, 1, 0, 0.5f),
                                         item({0, 0, 6}, 1, 0, 0.5f)};
    DrawList list;
    buildDrawList(items, kViewProj, {}, ~0u, list);
    EXPECT_EQ(list.order, (std::vector<int>{1, 2, 0}));
    ASSERT_EQ(list.transparentRuns.size(), 1u);
    EXPECT_EQ(list.transparentRuns[0].count, 3u);
}

}  // namespace
}  // namespace samerti
