// Input scripts: parsed, and when sound played into the input services frame by frame to the
// end, as the headless host plays them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/VirtualInput.h"
#include "fuzz/FuzzSupport.h"

using namespace samerti;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::scratch();  // quiets the log
    Result<InputScript> parsed =
        InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    if (!parsed) return 0;
    Input input;
    VirtualInput virtualInput;
    InputScriptPlayer player(std::move(*parsed));
    // Scripts may reach far into the future; a few hundred frames of a second each cover what a
    // small input can say without the run taking long.
    double now = 0;
    for (int frame = 0; frame < 300 && !player.finished(); ++frame, now += 1.0) {
        player.apply(now, input, virtualInput);
        input.beginFrame(1.0f);
        virtualInput.beginFrame(1.0f);
    }
    return 0;
}
