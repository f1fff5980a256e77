#pragma once
// Private to engine/physics: what colliders and bodies keep of their Bullet side, and the
// conversions between our math types and Bullet's.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

namespace samerti {

class TriangleTree;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

// Which of ours a Bullet collision object stands for (btCollisionObject::getUserIndex).
enum class OwnerKind { Collider = 1, Body = 2 };

struct Collider::State {
    std::uint64_t id = 0;                        // registration order, for repeatable reports
    std::unique_ptr<btCollisionShape> shape;     // null while there is nothing to collide with
    std::unique_ptr<btCollisionObject> object;   // own object; null while part of a body
    Body* body = nullptr;                        // the body it moves with or follows
    int childIndex = -1;                         // place in the body's compound, or -1
    ShapeKey key;                                // what `shape` was made from
    Vec3 scale{1, 1, 1};
    std::uint64_t stamp = 0;                     // transform chain stamp of the last pose taken
    int layer = 0;
    bool trigger = false;
    // A mesh collider's own ray tree (TriangleTree.h), owned by the collider: rays at it are
    // answered there and Bullet skips it. Null for other shapes and for flattening scales.
    const TriangleTree* rays = nullptr;
};

struct Body::State {
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<Collider*> children;  // in compound child order
    std::uint64_t stamp = 0;
    // The fields the rigid body was built from.
    float mass = 0;
    bool kinematic = false;
    bool gravity = true;
    int layer = 0;
};

}  // namespace samerti
