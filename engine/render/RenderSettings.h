#pragma once
// The "render" section of a scene file: the light that is everywhere and the distance fog.
//
//     "render": {"ambient": "#1b1e26", "fog": true, "fogColor": "#06070a",
//                "fogStart": 3, "fogEnd": 22}
//
// Every key is optional; a scene without the section gets the defaults below. Fog is linear in
// the distance from the camera: none before fogStart, all fogColor from fogEnd on.

#include <string>

#include "engine/math/Color.h"

namespace samerti {

template <class R>
class RecordBuilder;

struct RenderSettings {
    Color ambient{0.2f, 0.2f, 0.2f, 1};
    bool fog = false;
    Color fogColor = Color::black();
    float fogStart = 10;  // units from the camera, >= 0
    float fogEnd = 50;    // units, > fogStart

    // The section's keys (read with activeSection, registered by registerRenderTypes).
    static void reflect(RecordBuilder<RenderSettings>& t);
    // "" when the values fit together ("fogEnd must be above fogStart").
    [[nodiscard]] std::string check() const;
};

}  // namespace samerti
