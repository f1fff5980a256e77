#include "engine/physics/Collider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/TriangleTree.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

float largest(Vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

}  // namespace

// -- Collider --

Collider::Collider() = default;

Collider::~Collider() {
    if (physics_) physics_->remove(*this, false);
}

void Collider::onEnable() {
    Physics* physics = world().tryService<Physics>();
    if (!physics) {
        Log::warning("object " + object().name() + ": " + type().name() +
                     " has no Physics service in its world and collides with nothing");
        return;
    }
    physics->add(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->remove(*this, true);
}

Body* Collider::attachedBody() const {
    if (state_) return state_->body;
    for (const auto& c : object().components())
        if (auto* b = dynamic_cast<Body*>(c.get())) return b;
    return nullptr;
}

Bounds Collider::bounds() const {
    const Vec3 at = transform().position();
    if (!state_ || !state_->shape) return {at, at};
    btTransform pose;
    if (state_->object) {
        pose = state_->object->getWorldTransform();
    } else if (state_->body && state_->body->state_ && state_->body->state_->rigid) {
        const Body::State& b = *state_->body->state_;
        pose = b.rigid->getWorldTransform() * b.compound->getChildTransform(state_->childIndex);
    } else {
        return {at, at};
    }
    btVector3 lo, hi;
    state_->shape->getAabb(pose, lo, hi);
    return {fromBt(lo), fromBt(hi)};
}

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
}

// -- BoxCollider --

Collider::ShapeKey BoxCollider::shapeKey() const {
    ShapeKey k;
    k.values[0] = size.x;
    k.values[1] = size.y;
    k.values[2] = size.z;
    k.values[3] = center.x;
    k.values[4] = center.y;
    k.values[5] = center.z;
    return k;
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 s) const {
    const Vec3 half = scale(size, s) * 0.5f;
    return std::make_unique<btBoxShape>(btVector3(std::max(std::abs(half.x), 1e-4f),
                                                  std::max(std::abs(half.y), 1e-4f),
                                                  std::max(std::abs(half.z), 1e-4f)));
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>().field("size", &BoxCollider::size);
}

// -- SphereCollider --

Collider::ShapeKey SphereCollider::shapeKey() const {
    ShapeKey k;
    k.values[0] = radius;
    k.values[3] = center.x;
    k.values[4] = center.y;
    k.values[5] = center.z;
    return k;
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 s) const {
    return std::make_unique<btSphereShape>(std::max(radius * largest(s), 1e-4f));
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}

// -- CapsuleCollider --

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    ShapeKey k;
    k.values[0] = radius;
    k.values[1] = height;
    k.values[2] = float(direction);
    k.values[3] = center.x;
    k.values[4] = center.y;
    k.values[5] = center.z;
    return k;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 s) const {
    const int axis = std::clamp(direction, 0, 2);
    const float along = std::abs(axis == 0 ? s.x : axis == 1 ? s.y : s.z);
    const float across = axis == 0   ? std::max(std::abs(s.y), std::abs(s.z))
                         : axis == 1 ? std::max(std::abs(s.x), std::abs(s.z))
                                     : std::max(std::abs(s.x), std::abs(s.y));
    const float r = std::max(radius * across, 1e-4f);
    const float straight = std::max(height * along - 2 * r, 0.0f);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
    return std::make_unique<btCapsuleShape>(r, straight);
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

// -- MeshCollider --

struct MeshCollider::Built {
    std::shared_ptr<const TriangleMesh> mesh;  // keeps the arrays Bullet points into alive
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<TriangleTree> rays;
};

void MeshCollider::setTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = std::move(vertices);
    m->indices = std::move(indices);
    if (std::string problem = m->check(); !problem.empty()) {
        Log::error("object " + object().name() + ", MeshCollider: " + problem);
        return;
    }
    own_ = std::move(m);
    mesh = {};
    ++version_;
}

const TriangleMesh* MeshCollider::triangles() const {
    if (own_) return own_.get();
    return mesh.get();
}

Collider::ShapeKey MeshCollider::shapeKey() const {
    ShapeKey k;
    k.values[3] = center.x;
    k.values[4] = center.y;
    k.values[5] = center.z;
    k.mesh = triangles();
    k.meshVersion = version_;
    return k;
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 s) const {
    const TriangleMesh* tris = triangles();
    if (!tris || tris->indices.empty()) return nullptr;
    if (!built_ || built_->mesh.get() != tris) {
        auto b = std::make_shared<Built>();
        b->mesh = own_ ? own_ : mesh.shared();
        btIndexedMesh part;
        part.m_numTriangles = int(tris->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(tris->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
        part.m_numVertices = int(tris->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(tris->vertices.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        b->arrays = std::make_unique<btTriangleIndexVertexArray>();
        b->arrays->addIndexedMesh(part, PHY_INTEGER);
        b->shape = std::make_unique<btBvhTriangleMeshShape>(b->arrays.get(), true);
        b->rays = std::make_unique<TriangleTree>(*tris);
        built_ = std::move(b);
    }
    // The scaled wrapper shares the tree; each collider gets its own.
    auto scaled = std::make_unique<btScaledBvhTriangleMeshShape>(built_->shape.get(), toBt(s));
    return scaled;
}

const TriangleTree* MeshCollider::rayTree() const { return built_ ? built_->rays.get() : nullptr; }

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>().field("mesh", &MeshCollider::mesh);
}

}  // namespace samerti
