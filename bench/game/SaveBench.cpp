// Save() and Load() of the small house with 100 saved objects (its doors, padlock, puzzle
// blocks, trigger and items, and movable props up to the hundred), the file flushed to the disk
// each time. Target: at most 2 ms each.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "game/save/SaveGameManager.h"
#include "tests/support/Scenario.h"

namespace samerti {
namespace {

using test::Scenario;

// The house scene with props added until 100 objects are saved; written once per run.
std::filesystem::path houseWithHundredSaves() {
    const auto file = std::filesystem::temp_directory_path() / "samerti-bench-save-house.json";
    std::ifstream in(test::sourcePath("tests/scenes/rumahkecil.json"));
    nlohmann::json scene = nlohmann::json::parse(in);
    auto& objects = scene["objects"];
    nlohmann::json* manager = nullptr;
    for (auto& o : objects)
        if (o.value("name", "") == "GameControll") manager = &o["components"][0];
    auto& list = (*manager)["objectsToSave"];
    for (int i = int(list.size()); i < 100; ++i) {
        const std::string id = "prop" + std::to_string(i);
        objects.push_back({{"id", id},
                           {"name", "Barang" + std::to_string(i)},
                           {"position", {0.1 * i, 0.5, -5}},
                           {"components",
                            {{{"type", "ObjectSaveID"},
                              {"objectID", 1000 + i},
                              {"objectType", i % 2 ? "item" : "switchable"}}}}});
        list.push_back("@" + id);
    }
    std::ofstream(file) << scene.dump();
    return file;
}

struct House {
    Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    Scenario s{{.scene = houseWithHundredSaves().string(),
                .beforeLoad = [](Scenario& s) { s.settings().setInt("LoadGame", 0); }}};
    SaveGameManager& manager = s.get<SaveGameManager>();
    House() {
        s.frame();
        manager.Save();
    }
    ~House() { Log::removeSink(quiet); }
};

void BM_Save(benchmark::State& state) {
    House house;
    for (auto _ : state) house.manager.Save();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    House house;
    for (auto _ : state) house.manager.Load();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace samerti
