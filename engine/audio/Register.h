#pragma once
// Registers the sound components (AudioSource, Listener) with their scene fields and operations.
// Idempotent: safe to call twice.

namespace samerti {

void registerAudioTypes();

}  // namespace samerti
