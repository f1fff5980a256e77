#include "engine/render/Register.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scenes.h"

namespace samerti {

void registerRenderTypes() {
    Types::add<MeshRenderer>("MeshRenderer");
    Types::add<Camera>("Camera");
    Types::add<Light>("Light");
    Scenes::registerSection("render", checkRenderSection);
}

}  // namespace samerti
