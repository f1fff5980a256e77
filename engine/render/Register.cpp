/*
 * Binds the type names and the section name that scene files use to their C++ types; a name
 * changed here no longer matches existing scenes.
 */
#include "engine/render/Register.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneSection.h"

namespace samerti {

void registerRenderTypes() {
    Types::add<MeshRenderer>("MeshRenderer");
    Types::add<Camera>("Camera");
    Types::add<Light>("Light");
    registerSection<RenderSettings>("render");
}

}  // namespace samerti
