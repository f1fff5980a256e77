#pragma once
// Test components that write what happens to them into a shared journal.

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti::test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Records every hook as "<object>.<hook>".
class Recorder : public Component {
public:
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onPhysicsStep() override { note("step"); }
    void onFrame() override { note("frame"); }
    void onDestroy() override { note("destroy"); }

    void note(const std::string& what) { journal().push_back(object().name() + "." + what); }
};

// A component with fields of every kind a scene can set, and operations to call by name.
enum class Mood { calm = 0, scared = 1 };
constexpr auto enumEntries(Mood) {
    return std::array{std::pair{"calm", Mood::calm}, std::pair{"scared", Mood::scared}};
}

class Everything : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset;
    Color tint;
    Mood mood = Mood::calm;
    std::vector<float> steps;
    Ref<SceneObject> other;
    Ref<Transform> anchor;
    Ref<Everything> peer;
    std::vector<Ref<SceneObject>> group;
    EventList onUse;
    int hits = 0;
    std::string lastWord;

    void Hit() { ++hits; journal().push_back(object().name() + ".Hit"); }
    void Add(int n) { count += n; }
    void Say(std::string word) { lastWord = word; }

    static void reflect(TypeBuilder<Everything>& t) {
        t.field("flag", &Everything::flag)
            .field("count", &Everything::count)
            .field("speed", &Everything::speed)
            .field("label", &Everything::label)
            .field("offset", &Everything::offset)
            .field("tint", &Everything::tint)
            .field("mood", &Everything::mood)
            .field("steps", &Everything::steps)
            .field("other", &Everything::other)
            .field("anchor", &Everything::anchor)
            .field("peer", &Everything::peer)
            .field("group", &Everything::group)
            .field("onUse", &Everything::onUse)
            .method("Hit", &Everything::Hit)
            .method("Add", &Everything::Add)
            .method("Say", &Everything::Say);
    }
};

// A component that checks its own configuration: `rung` must index `steps`, and `peer` (bound
// before the check runs) must be set.
class Ladder : public Component {
public:
    std::vector<float> steps;
    int rung = 0;
    Ref<Everything> peer;

    std::string checkConfiguration() const {
        if (rung < 0 || rung >= int(steps.size()))
            return "field rung: " + std::to_string(rung) + " is outside steps (" +
                   std::to_string(steps.size()) + " entries)";
        if (!peer) return "field peer: must be set";
        return {};
    }

    static void reflect(TypeBuilder<Ladder>& t) {
        t.field("steps", &Ladder::steps)
            .field("rung", &Ladder::rung)
            .field("peer", &Ladder::peer)
            .check(&Ladder::checkConfiguration);
    }
};

inline void registerTestTypes() {
    Types::add<Recorder>("Recorder");
    Types::add<Everything>("Everything");
    Types::add<Ladder>("Ladder");
}

}  // namespace samerti::test
