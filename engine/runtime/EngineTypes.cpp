#include "engine/runtime/EngineTypes.h"

#include "engine/runtime/Host.h"
#include "engine/scene/World.h"

namespace samerti {

void registerEngineTypes() {}

void addEngineServices(World& world, const HostOptions& options) {}

}  // namespace samerti
