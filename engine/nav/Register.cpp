#include "engine/nav/Register.h"

#include <nlohmann/json.hpp>

#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scenes.h"

namespace samerti {

namespace {

std::string checkNavigationSection(const nlohmann::json& section) {
    std::string error;
    if (!Navigation::readSection(section, NavBuildSettings{}, &error)) return error;
    return {};
}

}  // namespace

void registerNavTypes() {
    Types::add<NavAgent>("NavAgent");
    Scenes::registerSection("navigation", &checkNavigationSection);
}

}  // namespace samerti
