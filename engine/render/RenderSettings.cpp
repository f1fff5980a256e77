#include "engine/render/RenderSettings.h"

#include "engine/scene/FieldCodec.h"

namespace samerti {

void RenderSettings::reflect(RecordBuilder<RenderSettings>& t) {
    t.field("ambient", &RenderSettings::ambient)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd);
}

std::string RenderSettings::check() const {
    if (fogStart < 0) return "field fogStart: expected a number >= 0";
    if (fogEnd <= fogStart) return "field fogEnd: expected a number above fogStart";
    return {};
}

}  // namespace samerti
