#pragma once
// efektamat: marks the ending's effect object (shown by the grave for the first second of the
// ending). It does nothing.

#include "engine/scene/Component.h"

namespace samerti {

class efektamat : public Component {};

}  // namespace samerti
