// levelc: compiles a level plan (assets/levels/NAME.txt) to its scene file. The plan format is
// described in tools/levelc/PlanFormat.md.
//
//     levelc PLAN.txt SCENE.json
//
// A plan with a mistake is refused with its line and column, and SCENE.json is left as it was.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/levelc/LevelPlan.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: levelc PLAN.txt SCENE.json\n");
        return 2;
    }
    const fs::path plan = argv[1];
    const fs::path out = argv[2];
    std::ifstream in(plan, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "levelc: %s cannot be opened\n", plan.string().c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    samerti::Result<nlohmann::json> scene = samerti::levelc::compilePlan(text.str());
    if (!scene) {
        std::fprintf(stderr, "%s: %s\n", plan.filename().string().c_str(), scene.error().c_str());
        return 1;
    }
    // Written beside the target and renamed over it: a reader never sees half a scene.
    std::error_code ec;
    fs::create_directories(out.parent_path().empty() ? fs::path(".") : out.parent_path(), ec);
    const fs::path partial = out.string() + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << scene->dump(1) << "\n";
        if (!file.flush()) {
            std::fprintf(stderr, "levelc: %s cannot be written\n", partial.string().c_str());
            return 1;
        }
    }
    fs::rename(partial, out, ec);
    if (ec) {
        std::fprintf(stderr, "levelc: %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
