#pragma once
// Rumble: vibration through an SDL haptic device (a rumble pad). The host hands pulse() to
// App::setVibrator when a device is there; without one App logs each vibration instead.
//
//     if (auto rumble = Rumble::openFirst()) app.setVibrator([&r = *rumble] { r.pulse(); });

#include <memory>

struct _SDL_Haptic;

namespace samerti {

class Rumble {
public:
    // The first haptic device that can rumble, or nullptr (with one log line saying so).
    [[nodiscard]] static std::unique_ptr<Rumble> openFirst();
    ~Rumble();
    Rumble(const Rumble&) = delete;
    Rumble& operator=(const Rumble&) = delete;

    // One short vibration: half strength for 0.2 seconds.
    void pulse();

private:
    explicit Rumble(_SDL_Haptic* device) : device_(device) {}
    _SDL_Haptic* device_;
};

}  // namespace samerti
