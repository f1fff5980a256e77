// Keyframe clips (assets/clips/.../NAME.json) and animation controllers as their loaders read
// them from a file: each is read or refused with a message naming the fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/anim/AnimController.h"
#include "engine/anim/Clip.h"
#include "engine/scene/Assets.h"
#include "fuzz/FuzzSupport.h"

using namespace samerti;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile("assets/clips/uji.json", bytes);
    fuzz::writeFile("assets/controllers/uji.json", bytes);
    // Fresh each time: Assets keeps what it loaded.
    Assets assets(fuzz::scratch() / "assets");
    registerClipLoader(assets);
    registerAnimControllerLoader(assets);
    const auto clip = assets.load<Clip>("clips/uji.json");
    if (!clip && clip.error().empty()) std::abort();
    if (clip)
        for (size_t i = 1; i < (*clip)->events.size(); ++i)
            if ((*clip)->events[i].time < (*clip)->events[i - 1].time) std::abort();
    const auto controller = assets.load<AnimController>("controllers/uji.json");
    if (!controller && controller.error().empty()) std::abort();
    return 0;
}
