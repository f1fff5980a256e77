// Sound and microphone files (WAV and Ogg Vorbis, told apart by their contents): decoded, and
// when sound played into a microphone recording at the rate the game records at.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/mic/Microphone.h"
#include "engine/scene/World.h"
#include "fuzz/FuzzSupport.h"

using namespace samerti;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::scratch();
    const auto bytes = std::as_bytes(std::span(data, size));
    const Result<std::shared_ptr<const AudioClip>> clip = decodeAudio(bytes);
    if (!clip) return 0;
    // Short clips only: a tiny file may declare hours of samples it does not hold.
    if ((*clip)->samples() > 4000000) return 0;

    const auto file =
        fuzz::writeFile("suara.wav", std::string_view(reinterpret_cast<const char*>(data), size));
    World world;
    Microphone& mic = world.addService<Microphone>("file", file);
    if (mic.backend() != "file" || mic.start("", true, 1, 16000) == 0) return 0;
    world.runFrame(0.5f);
    std::vector<float> heard(512);
    if (!mic.getData("", heard, 0)) std::abort();
    for (float f : heard)
        if (!(f >= -1 && f <= 1)) std::abort();  // what the recogniser's frames are made from
    return 0;
}
