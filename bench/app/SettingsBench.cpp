// What a settings change and a start-up load cost. A change is written through to the disk
// (temporary file, flush, rename, folder flush), so its cost is mostly the disk's.

#include "engine/app/Settings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace samerti {
namespace {

// A store shaped like the game's: about a dozen entries of all three kinds, plus `extra` more.
std::filesystem::path makeStore(const std::string& name, int extra) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("samerti-bench-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    auto file = folder / "settings.json";
    Settings settings(file);
    settings.setString("room", "hutan");
    settings.setString("rumah", "1");
    settings.setString("tamat", "1");
    settings.setString("sudahrating", "1");
    settings.setInt("HasSaveGame", 0);
    settings.setInt("LoadGame", 1);
    settings.setInt("permainan", 1);
    settings.setFloat("Volume", 0.8f);
    settings.setFloat("Sensitivity", 2.5f);
    settings.setFloat("tutorial", 1.0f);
    for (int i = 0; i < extra; ++i) settings.setInt("extra" + std::to_string(i), i);
    return file;
}

void BM_SettingsChange(benchmark::State& state) {
    auto file = makeStore("change", int(state.range(0)));
    Settings settings(file);
    int value = 0;
    for (auto _ : state) settings.setInt("LoadGame", ++value);
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_SettingsChange)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SettingsLoad(benchmark::State& state) {
    auto file = makeStore("load", int(state.range(0)));
    for (auto _ : state) {
        Settings settings(file);
        benchmark::DoNotOptimize(settings.getFloat("Volume"));
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_SettingsLoad)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
