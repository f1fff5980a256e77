/*
 * Lists the camera's fields for reflection and turns its transform and clip settings into
 * matrices. Both matrices are worked out afresh on each call, so a changed field shows in the next
 * one.
 */
#include "engine/render/Camera.h"

#include "engine/math/Mathf.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace samerti {

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearColor", &Camera::clearColor)
        .field("cullingMask", &Camera::cullingMask)
        .field("depth", &Camera::depth)
        .field("clear", &Camera::clear);
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Quat toView = inverse(t.rotation());
    return Mat4::trs(toView * -t.position(), toView, Vec3::one());
}

// Out-of-range settings are replaced by usable ones: near 0.05 with far 0.01 gives far 0.05 *
// 1.001 + 1 = 1.05005.
Mat4 Camera::projectionMatrix(float aspect) const {
    const float fov = clamp(fieldOfView, 1.0f, 179.0f);
    const float near = nearClip > 1e-4f ? nearClip : 1e-4f;
    const float far = farClip > near * 1.001f ? farClip : near * 1.001f + 1;
    return Mat4::perspective(fov, aspect > 0 ? aspect : 1, near, far);
}

}  // namespace samerti
