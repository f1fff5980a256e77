// Scenes that leave out what the story's components need are refused at load, the message
// naming the field, before anyone plays them.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// Each case is written out as a scene with a single object and loaded; the test passes when every
// load throws a std::runtime_error naming both field and object. An exception of another type is
// not caught here and ends the test before the remaining cases.
TEST(StoryConfiguration, AComponentMissingWhatItNeedsIsRefusedNamingTheField) {
    struct Case {
        const char* component;  // the component's JSON, on an object of its own
        const char* field;      // what the refusal names
    };
    // Some cases lack more than one thing, which pins what gets named: nomor 0 and 4 must be
    // refused for nomor although playerhutan is missing too, while 2 gets past that and must be
    // refused for playerhutan. Likewise two clips must name clip_, three must name target.
    const Case cases[] = {
        {R"({"type": "batassandra", "nomor": 0})", "field nomor"},
        {R"({"type": "batassandra", "nomor": 4})", "field nomor"},
        {R"({"type": "batassandra", "nomor": 2})", "field playerhutan"},
        {R"({"type": "cewekanimasirumah", "clip_": ["sounds/pintu/pintu-buka.wav", "sounds/pintu/pintu-tutup.wav"]})",
         "field clip_"},
        {R"({"type": "cewekanimasirumah", "clip_": ["sounds/pintu/pintu-buka.wav", "sounds/pintu/pintu-tutup.wav",
             "sounds/pemain/langkah-1.wav"]})",
         "field target"},
        {R"({"type": "orangmuslim", "clip_": ["sounds/pintu/kunci-buka.wav"]})", "field clip_"},
        {R"({"type": "ceweksandra"})", "field playerhutan"},
        {R"({"type": "scrkuburan"})", "field playerhutan"},
        {R"({"type": "scrcewektamat"})", "field kontrolpocong"},
        {R"({"type": "pocongkejut"})", "field objmenang"},
        {R"({"type": "StoryDialogue"})", "field linePrinter"},
        {R"({"type": "StoryDialogue3"})", "field linePrinter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        const TempFolder dir;
        const std::string scene =
            std::string(R"({"objects": [{"name": "Cerita", "components": [)") + c.component +
            "]}]}";
        try {
            // Construction alone has to throw: no frame is run.
            Scenario s({.scene = dir.write("cerita.json", scene).string()});
            // Records the failure without throwing, so the loop still tries the other cases.
            ADD_FAILURE() << "the scene loaded";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
            EXPECT_NE(message.find("Cerita"), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace samerti::test
