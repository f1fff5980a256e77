// Static geometry: the solid colliders that do not move with a dynamic body, as world-space
// triangles for the navigation surface.

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsInternal.h"

namespace samerti {

namespace {

struct TriangleSink : btTriangleCallback {
    std::vector<Vec3>* vertices;
    std::vector<int>* indices;
    btTransform pose;
    void processTriangle(btVector3* corners, int, int) override {
        for (int i = 0; i < 3; ++i) {
            indices->push_back(int(vertices->size()));
            vertices->push_back(fromBt(pose * corners[i]));
        }
    }
};

}  // namespace

void Physics::collectStaticGeometry(std::vector<Vec3>& vertices, std::vector<int>& indices,
                                    std::uint32_t layerMask) const {
    // Colliders added or changed since the last step (a scene that has just loaded) get their
    // shapes first, so nothing of the level is missed.
    impl_->sync();
    const LayerMask mask{layerMask};
    for (Collider* c : impl_->colliders) {
        const Collider::State& s = *c->state_;
        if (c->isTrigger || !s.shape || !mask.contains(s.layer)) continue;
        if (dynamic_cast<CharacterMover*>(c)) continue;
        if (s.body && s.body->state_->rigid && !s.body->state_->kinematic && s.childIndex >= 0)
            continue;
        const btTransform pose = Impl::shapePose(*c);
        if (s.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 h = static_cast<btBoxShape*>(s.shape.get())->getHalfExtentsWithMargin();
            const int base = int(vertices.size());
            for (int i = 0; i < 8; ++i)
                vertices.push_back(
                    fromBt(pose * btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(),
                                            i & 4 ? h.z() : -h.z())));
            // Two triangles per face, each turning outward.
            static constexpr int kFaces[12][3] = {{0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3},
                                                  {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6},
                                                  {0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}};
            for (const auto& f : kFaces)
                for (int k : f) indices.push_back(base + k);
        } else if (s.shape->isConcave()) {
            TriangleSink sink;
            sink.vertices = &vertices;
            sink.indices = &indices;
            sink.pose = pose;
            const btVector3 big(1e30f, 1e30f, 1e30f);
            static_cast<btConcaveShape*>(s.shape.get())->processAllTriangles(&sink, -big, big);
        }
    }
}

}  // namespace samerti
