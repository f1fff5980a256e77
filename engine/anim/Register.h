#pragma once
// Registers the animation components (ClipPlayer, AnimStateMachine) with their fields and
// operations, so scene files and event lists can name them. Safe to call more than once.

namespace samerti {

void registerAnimTypes();

}  // namespace samerti
