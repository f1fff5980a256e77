/*
 * Holds the shared fixtures of the scene tests: a process-wide list of lines, and components that
 * write to it or can be driven by name. Recorder turns engine hooks into lines, so a test can
 * compare a whole sequence at once. Everything and Entry list their members in reflect, which is
 * how scene files set fields and event lists find operations. Watcher adds checks that can reject
 * a level. registerTestTypes has to run before a scene names Recorder, Everything or Watcher.
 */
#pragma once
// Test components that write what happens to them into a shared journal.

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti::test {

// The static inside an inline function is one vector for all source files that include this
// header. Nothing here empties it, so a test that compares the whole list has to clear it first.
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

    // The object's name is read when the hook fires, so a line shows the name the object has at
    // that moment.
    void note(const std::string& what) { journal().push_back(object().name() + "." + what); }
};

// A component with fields of every kind a scene can set, and operations to call by name.
enum class Mood { calm = 0, scared = 1 };
// The parameter has no name because only its type matters: it selects the overload for Mood. The
// names listed here are the ones offered when a scene gives an unknown mood.
constexpr auto enumEntries(Mood) {
    return std::array{std::pair{"calm", Mood::calm}, std::pair{"scared", Mood::scared}};
}

// A record: a plain struct with its own table, set from scene files as a field or a list.
struct Entry {
    int id = 0;
    std::string name;
    Vec3 spot;
    Ref<SceneObject> holder;
    // The order of the fields is visible to level authors: an unknown key is answered with "known:
    // id, name, spot, holder".
    static void reflect(RecordBuilder<Entry>& t) {
        t.field("id", &Entry::id)
            .field("name", &Entry::name)
            .field("spot", &Entry::spot)
            .field("holder", &Entry::holder);
    }
};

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
    Entry best;
    std::vector<Entry> entries;
    // The members hits, placedAt and lastWord are left out of reflect. They hold what the
    // operations did, for tests to read.
    int hits = 0;
    Vec3 placedAt;
    std::string lastWord;

    void Hit() {
        ++hits;
        journal().push_back(object().name() + ".Hit");
    }
    void Add(int n) { count += n; }
    void Say(std::string word) { lastWord = word; }
    void Place(const Vec3& at) { placedAt = at; }
    void PlaceNamed(Vec3 at, std::string word) {
        placedAt = at;
        lastWord = word;
    }
    void Report() const {
        journal().push_back(object().name() + ".Report " + std::to_string(count));
    }

    // The strings are the keys used in scene files and event lists, so changing one breaks the
    // scenes that use it, while a member can be renamed freely.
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
            .field("best", &Everything::best)
            .field("entries", &Everything::entries)
            .method("Hit", &Everything::Hit)
            .method("Add", &Everything::Add)
            .method("Say", &Everything::Say)
            .method("Place", &Everything::Place)
            .method("PlaceNamed", &Everything::PlaceNamed)
            .method("Report", &Everything::Report);
    }
};

// A component whose level must give it a target, and a positive count.
class Watcher : public Component {
public:
    Ref<SceneObject> target;
    int count = 1;
    // The bool conversion tells whether target refers to an object. With neither field given,
    // count keeps its default of 1, so the target check alone fails.
    static void reflect(TypeBuilder<Watcher>& t) {
        t.field("target", &Watcher::target)
            .field("count", &Watcher::count)
            .check([](const Watcher& w) { return requireSet("target", bool(w.target)); })
            .check(&Watcher::checkCount);
    }
    // A count of 0 yields the message, which the loader puts after the names of the object and the
    // component.
    std::string checkCount() const { return count > 0 ? "" : "field count: must be at least 1"; }
};

// The scene file fixture calls this before each test, so adding the same type under the same name
// again has to work.
inline void registerTestTypes() {
    Types::add<Recorder>("Recorder");
    Types::add<Everything>("Everything");
    Types::add<Watcher>("Watcher");
}

}  // namespace samerti::test
