// Level plans (assets/levels/NAME.txt) through the compiler the build runs on them: a plan is
// compiled or refused with where it is wrong, and what compiles is a scene document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tools/levelc/LevelPlan.h"

using namespace samerti;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::scratch();
    const Result<nlohmann::json> scene =
        levelc::compilePlan(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!scene) {
        if (scene.error().empty()) std::abort();
        return 0;
    }
    if (!scene->is_object() || !scene->contains("objects") || !(*scene)["objects"].is_array())
        std::abort();
    (void)scene->dump();  // what levelc writes to the scene file
    return 0;
}
