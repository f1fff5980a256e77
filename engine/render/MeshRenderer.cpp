/*
 * Lists the mesh and material settings by name for reflection; the private ids and the slot stay
 * out of it.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("textureScale", &MeshRenderer::textureScale)
        .field("emissive", &MeshRenderer::emissive);
}

}  // namespace samerti
