#pragma once
// Clip: a named keyframe animation of an object and its children, loaded from
// assets/clips/NAME.json and played by a ClipPlayer or a state of an AnimStateMachine. A clip's
// name is its file name without ".json" ("clips/pintu/Door_OpenA.json" is "Door_OpenA").
//
//     {
//       "length": 1.5,                  // seconds, >= 0 (> 0 for a looping clip)
//       "loop": false,                  // optional, default false
//       "tracks": [                     // optional
//         {"path": "", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1.5, [0, 2, 0]]]},
//         {"path": "Lid", "property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [-80, 0, 0]]]},
//         {"path": "Panel/Text", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
//         {"path": "Glow", "property": "active", "keys": [[0, false], [0.2, true]]}
//       ],
//       "events": [                     // optional, in any order
//         {"time": 0.4, "operation": "FootStepPlay"},
//         {"time": 1.5, "operation": "ScreenFade", "argument": 0}
//       ]
//     }
//
// A track animates one property of the object at `path` below the player's object ("" is the
// object itself, "Arm/Hand" a grandchild). Keys are [time, value] pairs in ascending time, each
// time within [0, length]; at least one key per track, and no two tracks may animate the same
// property of the same path.
//
//   property        value                           between keys
//   localPosition   [x, y, z]                       linear
//   localRotation   [x, y, z] Euler degrees         linear in the angles (0 -> 360: a full turn)
//   localScale      [x, y, z]                       linear
//   active          true / false                    step: a key holds until the next one
//   colour          [r, g, b(, a)] or "#RRGGBB(AA)" linear; the tint of the first Tintable
//   alpha           number                          linear; only the alpha of that tint
// Before the first key a track holds the first value, after the last key the last one.
//
// An event calls an operation by its registered name (TypeInfo::method) on the components of
// the player's object that offer it; when none there does, on those of the nearest ancestor
// that does (a camera clip stepping the player's footsteps). "argument" is optional: true, 3,
// 0.5 or "text", passed to an operation that takes one argument of that kind (an int also
// serves a float).
//
// Loading checks everything above and rejects unknown keys; the message names the file (see
// Assets) and the fault: "asset clips/Fade.json: tracks[1].keys[2]: time 2 lies beyond the
// clip's length 1.5".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Result.h"
#include "engine/math/Vec.h"
#include "engine/scene/Value.h"

namespace samerti {

class Assets;

enum class ClipProperty { LocalPosition, LocalRotation, LocalScale, Active, Colour, Alpha };

[[nodiscard]] std::string_view clipPropertyName(ClipProperty property);  // as written in files

// One keyframe. Vectors use x, y, z; a colour r, g, b, a as x, y, z, w; alpha and active use x
// (active: 1 true, 0 false).
struct ClipKey {
    float time = 0;  // seconds from the start of the clip
    Vec4 value;
};

struct ClipTrack {
    std::string path;  // child path below the player's object; "" for the object itself
    ClipProperty property = ClipProperty::LocalPosition;
    std::vector<ClipKey> keys;  // ascending time, at least one

    // The track's value at `seconds` (any time: held before the first and after the last key).
    // A rotation reads as Euler degrees.
    [[nodiscard]] Vec4 sample(float seconds) const;
};

struct ClipEvent {
    float time = 0;         // seconds, within [0, length]
    std::string operation;  // registered operation name, "FootStepPlay"
    Value argument;         // std::monostate when the event has none
};

struct Clip {
    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;  // ascending time; events at the same time keep file order

    // Reads a clip from its JSON text; a failure names the fault ("tracks[2]: unknown key 'x'").
    [[nodiscard]] static Result<std::shared_ptr<const Clip>> fromJson(const nlohmann::json& j,
                                                                      std::string name);
};

// Makes Assets able to load clips (done by the Animation service).
void registerClipLoader(Assets& assets);

}  // namespace samerti
