/*
 * Lists the light's settings by name with member pointers, under the keys that scene files use.
 */
#include "engine/render/Light.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("kind", &Light::kind)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
}

}  // namespace samerti
