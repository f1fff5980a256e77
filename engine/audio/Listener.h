#pragma once
// Listener: the ears of the scene, usually on the camera. Positional sounds are heard from its
// object's position and turned with its orientation (left and right follow the object's right).
// With several listeners the first one to become active counts; with none, sounds are heard from
// the origin, facing forward.

#include "engine/scene/Component.h"

namespace samerti {

class Audio;

class Listener : public Component {
private:
    friend class Audio;
    Audio* audio_ = nullptr;
};

}  // namespace samerti
