#pragma once
// CollideEvent: a marker component with no data and no behaviour; levels put it on objects
// as a tag of their own.

#include "engine/scene/Component.h"

namespace samerti {

class CollideEvent : public Component {};

}  // namespace samerti
