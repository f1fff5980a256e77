// Scene files and templates: every kind of field, references, event lists, and the messages a
// level author gets for mistakes.

#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

using Lines = std::vector<std::string>;

class SceneFiles : public ::testing::Test {
protected:
    // Scenes name components by string, so the types must be registered before a test loads
    // anything.
    void SetUp() override {
        registerTestTypes();
        journal().clear();
    }
    // Declared before world, whose options take its root. Members are destroyed in reverse order,
    // so this object outlives the world that reads from the folder.
    TempFolder assets;
    World world{{.assetFolder = assets.root()}};
};

// Alpha comes first in the file yet refers to Beta, so references can be bound only once both
// objects exist. The same text "@b" gives a different result for each field type: the object for
// other, its Transform for anchor and its Everything for peer.
TEST_F(SceneFiles, SetsEveryKindOfField) {
    // References use the ids, while the test looks objects up by name. The third onUse call names
    // no component, so SetActive goes to the object Beta itself.
    assets.write("scenes/all.json", R"({"objects": [
      {"id": "a", "name": "Alpha", "tag": "Player", "layer": 8, "position": [1, 2, 3],
       "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"type": "Everything", "flag": true, "count": 7, "speed": 2.5,
          "label": "pintu", "offset": [1, 0, -1], "tint": "#FF000080", "mood": "scared",
          "steps": [0.5, 1], "other": "@b", "anchor": "@b", "peer": "@b",
          "group": ["@a", "@b"],
          "onUse": [{"target": "@b", "component": "Everything", "method": "Add", "args": [5]},
                    {"target": "@b", "component": "Everything", "method": "Say", "args": ["halo"]},
                    {"target": "@b", "method": "SetActive", "args": [false]}]}]},
      {"id": "b", "name": "Beta", "components": [{"type": "Everything", "mood": 1}],
       "children": [{"name": "Gamma", "active": false}]}
    ]})");
    ASSERT_TRUE(world.scenes().loadNow("all"));
    SceneObject* a = world.find("Alpha");
    SceneObject* b = world.find("Beta");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 8);
    EXPECT_TRUE(approximatelyEqual(a->transform().position(), Vec3{1, 2, 3}));
    // A turn of 90 degrees about the y axis makes the forward vector point along +x.
    EXPECT_TRUE(approximatelyEqual(a->transform().forward(), Vec3{1, 0, 0}));
    auto& e = a->get<Everything>();
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.count, 7);
    EXPECT_FLOAT_EQ(e.speed, 2.5f);
    EXPECT_EQ(e.label, "pintu");
    EXPECT_TRUE(approximatelyEqual(e.offset, Vec3{1, 0, -1}));
    EXPECT_FLOAT_EQ(e.tint.r, 1);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(e.tint.a, 128 / 255.0, 1e-3);
    EXPECT_EQ(e.mood, Mood::scared);
    EXPECT_EQ(e.steps, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(e.other.get(), b);
    EXPECT_EQ(e.anchor.get(), &b->transform());
    EXPECT_EQ(e.peer.get(), &b->get<Everything>());
    ASSERT_EQ(e.group.size(), 2u);
    EXPECT_EQ(e.group[0].get(), a);
    // Beta gives its mood as the number 1, the value of Mood::scared, where Alpha uses the name.
    EXPECT_EQ(b->get<Everything>().mood, Mood::scared);
    EXPECT_FALSE(b->transform().child(0).object().activeSelf());

    // Loading must bind the calls without running them. Beta's count starts at 0, so a result of 5
    // means that Add(5) ran exactly once.
    e.onUse.invoke();
    EXPECT_EQ(b->get<Everything>().count, 5);
    EXPECT_EQ(b->get<Everything>().lastWord, "halo");
    EXPECT_FALSE(b->activeSelf());
}

// One template is built twice by a scene and once from code. Each copy must keep its references
// inside itself, although all of them come from the same "@handle" in the template.
TEST_F(SceneFiles, TemplatesBuildWithOverridesAndOwnIds) {
    // The child has the id "handle" and the name "Handle". The two are used differently:
    // references go by id, overrides go by name.
    assets.write("templates/door.json", R"({"id": "root", "name": "Door",
      "components": [{"type": "Everything", "count": 1, "other": "@handle"}],
      "children": [{"id": "handle", "name": "Handle", "components": [{"type": "Everything"}]}]})");
    // An override key is a component type, with a child's name in front when the component sits on
    // a child, as in "Handle/Everything". From outside, an object within an instance is reached by
    // the instance's id and then its own, as in "@d1/handle". The second door gives no name or
    // overrides.
    assets.write("scenes/house.json", R"({"objects": [
      {"template": "templates/door.json", "id": "d1", "name": "Door1", "position": [5, 0, 0],
       "overrides": {"Everything": {"count": 1000}, "Handle/Everything": {"label": "gagang"}}},
      {"template": "templates/door.json", "id": "d2"},
      {"name": "Key", "components": [{"type": "Everything", "other": "@d1/handle", "peer": "@d2"}]}
    ]})");
    ASSERT_TRUE(world.scenes().loadNow("house"));
    SceneObject* d1 = world.find("Door1");
    // Finds the second door: it kept the template's name, whereas the first was renamed to Door1.
    SceneObject* d2 = world.find("Door");
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->get<Everything>().count, 1000);
    // Still the template's value, so the override of 1000 on the first door did not leak into the
    // shared template.
    EXPECT_EQ(d2->get<Everything>().count, 1);
    Transform* handle1 = d1->transform().find("Handle");
    ASSERT_TRUE(handle1);
    EXPECT_EQ(handle1->object().get<Everything>().label, "gagang");
    EXPECT_EQ(d1->get<Everything>().other.get(), &handle1->object());  // its own handle
    // The second door points to its own handle, not to the first one built.
    EXPECT_EQ(d2->get<Everything>().other.get(), &d2->transform().find("Handle")->object());
    auto& key = world.find("Key")->get<Everything>();
    EXPECT_EQ(key.other.get(), &handle1->object());
    // "@d2" names the root of the instance, and the type of peer selects the Everything on that
    // root.
    EXPECT_EQ(key.peer.get(), &d2->get<Everything>());
    EXPECT_TRUE(approximatelyEqual(d1->transform().position(), Vec3{5, 0, 0}));

    Result<Asset<Template>> door = world.assets().load<Template>("templates/door.json");
    ASSERT_TRUE(door);
    // Building from code takes the position and rotation as arguments, and references are bound by
    // the time the call returns.
    SceneObject* made = world.instantiate(*door, {0, 0, 9}, Quat::euler(0, 180, 0));
    ASSERT_TRUE(made);
    EXPECT_TRUE(approximatelyEqual(made->transform().position(), Vec3{0, 0, 9}));
    EXPECT_EQ(made->get<Everything>().other.get(), &made->transform().find("Handle")->object());
}

// The three entries cover a full record, one with only an id and one without an id. Both best and
// the elements of entries go through the field table of Entry.
TEST_F(SceneFiles, RecordsAndListsOfRecordsAreSetByName) {
    assets.write("scenes/items.json", R"({"objects": [
      {"id": "shelf", "name": "Shelf"},
      {"name": "Db", "components": [{"type": "Everything",
         "best": {"id": 7, "name": "Kunci"},
         "entries": [{"id": 1, "name": "Kunci", "spot": [1, 2, 3], "holder": "@shelf"},
                     {"id": 2},
                     {"name": "Foto", "holder": "@shelf"}]}]}
    ]})");
    ASSERT_TRUE(world.scenes().loadNow("items"));
    const auto& e = world.find("Db")->get<Everything>();
    EXPECT_EQ(e.best.id, 7);
    EXPECT_EQ(e.best.name, "Kunci");
    ASSERT_EQ(e.entries.size(), 3u);
    EXPECT_EQ(e.entries[0].name, "Kunci");
    EXPECT_TRUE(approximatelyEqual(e.entries[0].spot, Vec3{1, 2, 3}));
    EXPECT_EQ(e.entries[1].id, 2);
    EXPECT_EQ(e.entries[1].name, "");  // left out: the struct's own default
    EXPECT_EQ(e.entries[1].holder.get(), nullptr);
    // References inside records bind once the whole file exists, in every element.
    EXPECT_EQ(e.entries[0].holder.get(), world.find("Shelf"));
    // The last element is checked as well as the first, since the entry between them has no holder
    // and must not stop the binding.
    EXPECT_EQ(e.entries[2].holder.get(), world.find("Shelf"));
}

// The outer brackets of args are the argument list and the inner ones a vector, so [[1.5, 0, -2]]
// is one argument and [[0, 1, 0], "di"] is two.
TEST_F(SceneFiles, EventListsPassVectorsAndCallConstOperations) {
    assets.write("scenes/calls.json", R"({"objects": [
      {"id": "e", "name": "E", "components": [{"type": "Everything", "count": 4, "onUse": [
         {"target": "@e", "component": "Everything", "method": "Place", "args": [[1.5, 0, -2]]},
         {"target": "@e", "component": "Everything", "method": "PlaceNamed", "args": [[0, 1, 0], "di"]},
         {"target": "@e", "component": "Everything", "method": "Report"}]}]}
    ]})");
    ASSERT_TRUE(world.scenes().loadNow("calls"));
    auto& e = world.find("E")->get<Everything>();
    journal().clear();
    // The calls run in list order. Place sets placedAt to (1.5, 0, -2), then PlaceNamed overwrites
    // it with (0, 1, 0), so the check below sees only the second vector. Report reads the count of
    // 4 set by the scene.
    e.onUse.invoke();
    EXPECT_TRUE(approximatelyEqual(e.placedAt, Vec3{0, 1, 0}));
    EXPECT_EQ(e.lastWord, "di");
    EXPECT_EQ(journal(), (Lines{"E.Report 4"}));
    // The first call ran too: its vector reached the operation.
    e.onUse.calls.resize(1);
    // With only Place left in the list, its vector is no longer overwritten and can be checked.
    e.onUse.invoke();
    EXPECT_TRUE(approximatelyEqual(e.placedAt, Vec3{1.5f, 0, -2}));
}

TEST_F(SceneFiles, ComponentsAreCreatedOnlyAfterTheWholeFileIsBuilt) {
    // Looks for an object that stands later in the file. The search succeeds only if onCreate
    // waits until the whole scene is built.
    struct Finder : Component {
        bool sawLater = false;
        void onCreate() override { sawLater = world().find("Later") != nullptr; }
    };
    Types::add<Finder>("Finder");
    assets.write("scenes/order.json", R"({"objects": [
      {"name": "First", "components": [{"type": "Finder"}, {"type": "Recorder"}]},
      {"name": "Later", "components": [{"type": "Recorder"}]}]})");
    ASSERT_TRUE(world.scenes().loadNow("order"));
    EXPECT_TRUE(world.find("First")->get<Finder>().sawLater);
    // First gets both create and enable before Later gets either, so hooks run object by object in
    // file order. There are no start lines because no frame has run, and Finder writes nothing to
    // the journal.
    EXPECT_EQ(journal(), (Lines{"First.create", "First.enable", "Later.create", "Later.enable"}));
}

struct BadCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    const char* scene;
    // Compared as a substring, so a case can quote just the part that matters to it.
    const char* message;  // a part of the one error logged
};

// Reuses the folder, world and type registration of SceneFiles and adds the case as a parameter,
// so SetUp also runs anew for each case.
class BadScenes : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

// Loads a good scene, then tries the faulty one from the parameter. The failed load must log a
// single error and leave the good scene as it was. Checking the same file without loading it must
// then report the same text.
TEST_P(BadScenes, StopLoadingWithOneMessageAndKeepTheCurrentScene) {
    // The scene that must survive, followed by the templates some cases refer to. They are written
    // for each case, which keeps a case down to a name, a scene and a message.
    assets.write("scenes/good.json", R"({"objects": [{"name": "Survivor"}]})");
    assets.write("templates/plain.json", R"({"name": "P"})");
    assets.write("templates/watcher.json",
                 R"({"name": "Wt", "components": [{"type": "Watcher"}]})");
    // The fault in this template does not disturb the good scene, which never refers to it. It
    // comes to light when a case uses the template.
    assets.write("templates/broken.json",
                 R"({"name": "B", "components": [{"type": "Everything", "count": "x"}]})");
    ASSERT_TRUE(world.scenes().loadNow("good"));
    assets.write("scenes/bad.json", GetParam().scene);

    // Starts after the good scene has loaded, so the single line expected below can only come from
    // the bad one.
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("bad"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    // On failure the whole logged text is printed, which shows how it differs from the expected
    // part.
    EXPECT_NE(lines[0].text.find(GetParam().message), std::string::npos) << lines[0].text;
    EXPECT_NE(world.find("Survivor"), nullptr);
    EXPECT_EQ(world.scenes().activeName(), "good");
    // The one object is Survivor. A case such as DuplicateId has a valid first object, and that
    // must not stay in the world either.
    EXPECT_EQ(world.objectCount(), 1u);  // nothing half-built is left
    const Result<void> checked = world.scenes().check("bad");
    ASSERT_FALSE(checked);
    // The texts must be equal in full, so an author sees the same words from a check as from a
    // load.
    EXPECT_EQ(checked.error(), lines[0].text);
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadScenes,
    ::testing::Values(
        BadCase{"UnknownComponent",
                R"({"objects": [{"name": "Door3", "components": [{"type": "Dor"}]}]})",
                "scene bad.json, object Door3: unknown component 'Dor'"},
        BadCase{
            "UnknownField",
            R"({"objects": [{"name": "Door3", "components": [{"type": "Everything", "cuont": 1}]}]})",
            "scene bad.json, object Door3, component Everything: unknown field 'cuont'"},
        BadCase{
            "WrongType",
            R"({"objects": [{"name": "Door3", "components": [{"type": "Everything", "count": "1000"}]}]})",
            "scene bad.json, object Door3, component Everything: field count: expected int, got "
            "string"},
        BadCase{
            "WrongElement",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "steps": [1, "a"]}]}]})",
            "field steps[1]: expected float, got string"},
        BadCase{
            "DanglingReference",
            R"({"objects": [{"name": "Door3", "components": [{"type": "Everything", "other": "@nobody"}]}]})",
            "scene bad.json, object Door3, component Everything, field other: no object has the id "
            "'nobody'"},
        BadCase{
            "MissingComponentOnTarget",
            R"({"objects": [{"id": "x", "name": "X"}, {"name": "D", "components": [{"type": "Everything", "peer": "@x"}]}]})",
            "field peer: object X has no"},
        BadCase{
            "BadEnum",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "mood": "angry"}]}]})",
            "field mood: expected one of calm, scared"},
        BadCase{
            "EventWithUnknownOperation",
            R"({"objects": [{"id": "d", "name": "D", "components": [{"type": "Everything", "onUse": [{"target": "@d", "component": "Everything", "method": "Open"}]}]}]})",
            "field onUse[0]: Everything has no operation 'Open'"},
        BadCase{
            "EventWithWrongArgument",
            R"({"objects": [{"id": "d", "name": "D", "components": [{"type": "Everything", "onUse": [{"target": "@d", "component": "Everything", "method": "Add", "args": ["x"]}]}]}]})",
            "field onUse[0].args[0]: expected int, got string"},
        BadCase{
            "EventWithShortVector",
            R"({"objects": [{"id": "d", "name": "D", "components": [{"type": "Everything", "onUse": [{"target": "@d", "component": "Everything", "method": "Place", "args": [[1, 2]]}]}]}]})",
            "field onUse[0].args[0]: expected [x, y, z], got [1,2]"},
        BadCase{
            "RecordWithUnknownField",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "entries": [{"id": 1}, {"nmae": "x"}]}]}]})",
            "component Everything: field entries[1]: unknown field 'nmae' (known: id, name, spot, "
            "holder)"},
        BadCase{
            "RecordWithWrongType",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "best": {"id": "7"}}]}]})",
            "field best.id: expected int, got string"},
        BadCase{
            "RecordNotAnObject",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "entries": [3]}]}]})",
            "field entries[0]: expected {id, name, spot, holder}, got int"},
        BadCase{
            "DanglingReferenceInRecord",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "entries": [{"holder": "@gone"}]}]}]})",
            "field entries[0].holder: no object has the id 'gone'"},
        BadCase{"TypoInObjectKey", R"({"objects": [{"name": "D", "poistion": [0, 0, 0]}]})",
                "object D: unknown field 'poistion'"},
        BadCase{"DuplicateId",
                R"({"objects": [{"id": "a", "name": "A"}, {"id": "a", "name": "B"}]})",
                "object B: id 'a' is used twice"},
        BadCase{"NotJson", "{\"objects\": [\n  {\"name\": \"D\",}\n]}",
                "scene bad.json is not valid JSON: parse error at line 2"},
        BadCase{"NoObjects", R"({"objetcs": []})", "scene bad.json: expected {\"objects\": [...]}"},
        BadCase{"UnknownSection", R"({"objects": [], "rendr": {}})",
                "scene bad.json: unknown section 'rendr'"},
        BadCase{"MissingTemplate",
                R"({"objects": [{"template": "templates/nope.json", "name": "N"}]})",
                "object N: field template: asset templates/nope.json: no such file"},
        BadCase{"EscapingTemplatePath",
                R"({"objects": [{"template": "../../etc/passwd", "name": "N"}]})",
                "may not leave the asset folder"},
        BadCase{"BrokenTemplate",
                R"({"objects": [{"template": "templates/broken.json", "name": "N"}]})",
                "scene bad.json, object N, template templates/broken.json, object B, component "
                "Everything: field count: expected int"},
        BadCase{"MissingRequiredReference",
                R"({"objects": [{"name": "W", "components": [{"type": "Watcher"}]}]})",
                "scene bad.json, object W, component Watcher: field target: not set, the level "
                "must supply it"},
        BadCase{
            "ReferenceToNothing",
            R"({"objects": [{"name": "W", "components": [{"type": "Watcher", "target": null}]}]})",
            "component Watcher: field target: not set"},
        BadCase{
            "FailedCustomCheck",
            R"({"objects": [{"id": "w", "name": "W", "components": [{"type": "Watcher", "target": "@w", "count": 0}]}]})",
            "object W, component Watcher: field count: must be at least 1"},
        BadCase{"CheckInsideTemplateInstance",
                R"({"objects": [{"template": "templates/watcher.json", "name": "N"}]})",
                "component Watcher: field target: not set"},
        BadCase{
            "BadOverride",
            R"({"objects": [{"template": "templates/plain.json", "overrides": {"Nope/Everything": {}}}]})",
            "the template has no child Nope"}),
    [](const auto& info) { return std::string(info.param.name); });

// The name is passed without an extension, and the message gives the file name the loader looked
// for, hutan.json.
TEST_F(SceneFiles, MissingSceneIsNamed) {
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("hutan"));
    EXPECT_TRUE(log.contains("scene hutan.json: no such scene", LogLevel::Error));
}

TEST_F(SceneFiles, AFolderWhereASceneFileShouldBeIsNamed) {
    // Opening a folder as a file succeeds here, and reading it used to throw out of the loader.
    std::filesystem::create_directories(assets.root() / "scenes" / "folder.json");
    LogCapture log;
    // The second argument is the label that messages use for the file, which is why the expected
    // text begins with it and not with the path.
    EXPECT_FALSE(world.scenes().loadFileNow(assets.root() / "scenes" / "folder.json", "scene folder.json"));
    EXPECT_TRUE(log.contains("scene folder.json is a folder, not a file", LogLevel::Error));
}

}  // namespace
}  // namespace samerti::test
