/*
 * Binds the strings "NavAgent" and "navigation" to the C++ types that stand behind them.
 */
#include "engine/nav/Register.h"

#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneSection.h"

namespace samerti {

void registerNavTypes() {
    Types::add<NavAgent>("NavAgent");
    registerSection<NavigationSection>("navigation");
}

}  // namespace samerti
