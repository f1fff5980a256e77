/*
 * Finds a haptic device that can rumble and plays pulses on it. A Rumble object owns both the open
 * device and one hold on SDL's haptic subsystem, released together when it is destroyed.
 */
#include "engine/window/Rumble.h"

#include <string>

#include <SDL.h>

#include "engine/core/Log.h"

namespace samerti {

std::unique_ptr<Rumble> Rumble::openFirst() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::info(std::string("vibration: no haptic support (") + SDL_GetError() + ")");
        return nullptr;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* device = SDL_HapticOpen(i);
        if (!device) continue;
        if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0) {
            Log::info(std::string("vibration: ") + SDL_HapticName(i));
            return std::unique_ptr<Rumble>(new Rumble(device));
        }
        // A device that opens but cannot rumble is closed before the next is tried.
        SDL_HapticClose(device);
    }
    Log::info("vibration: no device that can rumble");
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}

Rumble::~Rumble() {
    // The device must be closed while its subsystem is still running.
    SDL_HapticClose(device_);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void Rumble::pulse() {
    if (SDL_HapticRumblePlay(device_, 0.5f, 200) != 0)
        Log::warning(std::string("vibration failed: ") + SDL_GetError());
}

}  // namespace samerti
