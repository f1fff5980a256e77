#pragma once
// Registers the component types of microphone capture, the recogniser driver, recognition results
// and the practice screen with their fields and operations, for scene files, event lists, clip
// events and delayed calls.

namespace samerti {

void registerSpeechTypes();

}  // namespace samerti
