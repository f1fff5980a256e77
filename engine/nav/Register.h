#pragma once
// Registers the navigation components (NavAgent) and the "navigation" scene section. The host
// calls it once at start-up; calling it again changes nothing.

namespace samerti {

void registerNavTypes();

}  // namespace samerti
