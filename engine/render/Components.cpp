// Reflection tables and enable hooks of the render components: each tells the renderer, when
// there is one, that it starts or stops being drawn (headless runs have none).
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

// Only the public settings are listed; the private slot and the mesh and texture ids stay out
// because they are worked out at run time.
void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("textureScale", &MeshRenderer::textureScale)
        .field("emissive", &MeshRenderer::emissive);
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearColor", &Camera::clearColor)
        .field("cullingMask", &Camera::cullingMask)
        .field("depth", &Camera::depth)
        .field("clear", &Camera::clear);
}

// Undoes the camera's pose without a matrix inverse: the translation is the negated position
// turned into view axes. A camera at (0, 0, -5) with no rotation puts the world origin at z = 5.
Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Quat toView = inverse(t.rotation());
    return Mat4::trs(toView * -t.position(), toView, Vec3::one());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // The angle stops short of 180 degrees, where the tangent of its half has no finite value.
    const float fov = clamp(fieldOfView, 1.0f, 179.0f);
    const float near = nearClip > 1e-4f ? nearClip : 1e-4f;
    // A perspective matrix divides by the distance between near and far, so far must stay beyond
    // near.
    const float far = farClip > near * 1.001f ? farClip : near * 1.001f + 1;
    return Mat4::perspective(fov, aspect > 0 ? aspect : 1, near, far);
}

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("kind", &Light::kind)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
}

}  // namespace samerti
