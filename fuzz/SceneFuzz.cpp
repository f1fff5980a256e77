// Scene and template files: checked, and when sound loaded with physics and navigation (so the
// level's colliders and its walkable surface are built from them). An input holds a scene, and
// after a line "#template" the template "templates/t.json" that the scene may instantiate.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/World.h"
#include "fuzz/FuzzSupport.h"

using namespace samerti;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (registerEngineTypes(), true);
    (void)registered;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kSplit = "\n#template\n";
    const size_t split = input.find(kSplit);
    fuzz::writeFile("scenes/f.json", input.substr(0, split));
    fuzz::writeFile("templates/t.json", split == std::string_view::npos
                                            ? std::string_view("{}")
                                            : input.substr(split + kSplit.size()));

    World world({.assetFolder = fuzz::scratch()});
    Physics& physics = world.addService<Physics>();
    Navigation& navigation = world.addService<Navigation>();
    navigation.setGeometrySource(
        [&physics](std::vector<Vec3>& v, std::vector<int>& i, LayerMask layers) {
            physics.collectStaticGeometry(v, i, layers.bits);
        });
    if (world.scenes().check("f")) {
        world.scenes().loadNow("f");
        world.runFrame(0.02f);
    }
    return 0;
}
