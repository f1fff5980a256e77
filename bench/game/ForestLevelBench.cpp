// The real forest, "hutan", as a headless run plays it (the scenario harness).
//
// BM_ForestLevelFrame: a frame at the man's clearing with everything a busy moment holds: a
// chasing kuntilanak walking after the player, the recogniser driver listening to a quiet forest
// (its frames handed to the worker, which the headless host meets at each frame's end), and the
// first conversation being typed. Every three seconds the player is put 10 units from the ghost
// again and the conversation's line typed afresh. Target: at most 1 ms of CPU a frame.
//
// BM_ForestLevelLoad: from the loading screen with "room" = "hutan" until the forest is the
// active scene (its objects built and its navigation surface made, from the cache as a second
// visit finds it). Target: at most 1 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/TextPrinter.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilhutan.h"
#include "game/speech/VoskSpeechToText.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

using test::Scenario;

constexpr int kLapFrames = 180;
const char* const kLine =
    "Bapak : Kamu telah di bawa oleh makhluk halus bersosok kunti, lebih tepatnya kamu telah ke "
    "tempelan oleh kunti tersebut dan ia akan selalu mengikuti kemanapun kamu pergi.";

void BM_ForestLevelFrame(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    const test::TempFolder dir;
    Scenario s({.scene = "hutan",
                .mic = dir.write("mic.txt", "# a quiet forest\n").string(),
                .dataFolder = dir / "data",
                .beforeLoad = [](Scenario& sc) { sc.settings().setFloat("tutorial", 1.0f); }});
    kontrolhutan& hutan = s.get<kontrolhutan>("Player");
    VoskSpeechToText& driver = s.get<VoskSpeechToText>();
    s.until([&] { return s.find("Player").activeSelf() && driver.isInitialized(); }, 20);
    SceneObject& player = s.find("Player");
    const Vec3 man = s.find("OrangMuslim").transform().position();
    player.transform().setPosition({man.x, 153.05f, man.z - 12});
    s.frames(3);
    hutan.buatkuntikejar();
    s.until([&] { return driver.isReading(); }, 3);
    s.find("Percakapan1").setActive(true);
    TextPrinter& printer = s.get<TextPrinter>("Percakapan1");
    if (!hutan.kuntihutan || !driver.isReading()) {
        state.SkipWithError("no chasing ghost, or the driver is not listening");
        Log::removeSink(quiet);
        return;
    }
    Transform& ghost = hutan.kuntihutan->transform();
    int frame = 0, listening = 0, typing = 0;
    double walked = 0;
    Vec3 last = ghost.position();
    auto lap = [&] {
        const Vec3 g = ghost.position();
        player.transform().setPosition({g.x, 153.05f, g.z + 10});
        hutan.playerHealth = 100;
        printer.typeText(kLine);
        last = ghost.position();
    };
    lap();
    for (auto _ : state) {
        s.frame();
        const Vec3 now = ghost.position();
        walked += std::hypot(now.x - last.x, now.z - last.z);
        last = now;
        listening += driver.isReading();
        typing += printer.isTyping();
        if (++frame % kLapFrames == 0) lap();
    }
    state.counters["ghost m/s"] = walked / (double(frame) * (1.0 / 60));
    state.counters["listening"] = frame ? listening / double(frame) : 0;
    state.counters["typing"] = frame ? typing / double(frame) : 0;
    Log::removeSink(quiet);
}

BENCHMARK(BM_ForestLevelFrame)->Unit(benchmark::kMicrosecond);

void BM_ForestLevelLoad(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    const test::TempFolder dir;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Scenario s({.scene = "LoadScene",
                    .dataFolder = dir / "data",
                    .beforeLoad = [](Scenario& sc) { sc.settings().setString("room", "hutan"); }});
        const bool loaded = s.until(
            [&] { return s.world().scenes().activeName() == "hutan"; }, 10);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError("the loading screen did not bring the forest");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Log::removeSink(quiet);
}

BENCHMARK(BM_ForestLevelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace samerti
