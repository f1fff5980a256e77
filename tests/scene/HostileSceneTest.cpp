// Content a level author gets wrong, or a damaged file: each gives one message naming the file,
// the object and the field, never a crash (the sanitizer build runs these too).

#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// A registered type that cannot be made: scenes must name one of its kinds.
class Shape : public Component {
public:
    // Being pure virtual, this keeps Shape from being constructed although its name is registered,
    // which the AbstractComponent case relies on.
    [[nodiscard]] virtual float area() const = 0;
};

// Wraps inner in depth pairs of open and close: nested(2, "[", "", "]") gives "[[]]". It loops
// instead of calling itself, so a depth of 100000 costs no stack here.
std::string nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

class Hostile : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test in the same process, so registering a type again under its name
        // has to be harmless. It must come before a load, because scenes refer to types by name.
        registerTestTypes();
        Types::add<Shape>("Shape");
    }
    // Declared before world, which reads its root while being built and is destroyed first.
    // Swapping the two would hand World a folder that does not exist yet.
    TempFolder assets;
    World world{{.assetFolder = assets.root()}};
};

TEST_F(Hostile, InstanceOverridingAnEventListWithALongerOneBindsTheNewList) {
    assets.write("templates/b.json", R"({"id": "root", "name": "Button", "components": [
      {"type": "Everything", "onUse": [{"target": "@root", "method": "SetActive", "args": [false]}]}]})");
    // One event aimed at S1, repeated four times in the override, against a single event aimed at
    // the button itself in the template.
    const std::string e = R"({"target": "@s1", "method": "SetActive", "args": [false]})";
    assets.write("scenes/ui.json", R"({"objects": [{"id": "s1", "name": "S1"},
      {"template": "templates/b.json", "overrides": {"Everything": {"onUse": [)" +
                                       e + "," + e + "," + e + "," + e + "]}}}]}");
    ASSERT_TRUE(world.scenes().loadNow("ui"));
    // Both objects are looked up before the events run, since find() does not return inactive
    // objects and S1 is about to become one.
    SceneObject* button = world.find("Button");
    SceneObject* s1 = world.find("S1");
    ASSERT_TRUE(button && s1);
    const EventList& onUse = button->get<Everything>().onUse;
    ASSERT_EQ(onUse.size(), 4u);
    // "@s1" is an id of the scene, not of the template, so each of the four calls must have been
    // bound among the scene's objects.
    for (const auto& call : onUse.calls) EXPECT_EQ(call.object.get(), s1);
    onUse.invoke();
    EXPECT_FALSE(s1->activeSelf());
    EXPECT_TRUE(button->activeSelf());  // the template's own event went with its list
}

// null and "" both count as a value that clears the reference, unlike a field left out of the
// overrides, which keeps what the template says.
TEST_F(Hostile, AnExplicitNullOrEmptyOverrideClearsTheTemplatesReference) {
    assets.write("templates/door.json", R"({"id": "root", "name": "Door",
      "components": [{"type": "Everything", "other": "@handle", "peer": "@root", "anchor": "@handle"}],
      "children": [{"id": "handle", "name": "Handle"}]})");
    assets.write("scenes/house.json", R"({"objects": [
      {"template": "templates/door.json", "name": "Cleared",
       "overrides": {"Everything": {"other": null, "peer": "", "anchor": null}}},
      {"template": "templates/door.json", "name": "Kept"}]})");
    ASSERT_TRUE(world.scenes().loadNow("house"));
    const auto& cleared = world.find("Cleared")->get<Everything>();
    EXPECT_FALSE(cleared.other);
    EXPECT_FALSE(cleared.peer);
    EXPECT_FALSE(cleared.anchor);
    // The second instance of the same template shows that the overrides changed one copy and not
    // the template.
    const auto& kept = world.find("Kept")->get<Everything>();
    EXPECT_TRUE(kept.other && kept.peer && kept.anchor);
}

struct HostileCase {
    const char* name;
    // A std::string, because the deeply nested scenes are put together at run time.
    std::string scene;
    // Only a part is compared, so a case can leave out the file name or the parser's own wording.
    const char* message;  // a part of the one error logged
};

// Takes WithParamInterface rather than TestWithParam, because Hostile already derives from Test
// and a second copy of that base would be ambiguous.
class HostileScenes : public Hostile, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileScenes, AreRefusedWithOneMessage) {
    assets.write("templates/plain.json",
                 R"({"name": "P", "components": [{"type": "Everything"}]})");
    // Written for every case but harmful only to a scene that names it; a bad template nobody uses
    // must not add a message.
    assets.write("templates/huge.json", R"({"name": "H", "position": [1e999, 0, 0]})");
    assets.write("scenes/bad.json", GetParam().scene);
    // Starts after the files are written and before the load, so it holds just what loading
    // logged.
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("bad"));
    const auto lines = log.lines();
    // Has to stop the test on failure, since the next lines read lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find(GetParam().message), std::string::npos) << lines[0].text;
    // A refused scene leaves nothing behind, not even objects that came before the fault.
    EXPECT_EQ(world.objectCount(), 0u);
    const Result<void> checked = world.scenes().check("bad");
    ASSERT_FALSE(checked);
    // check() must report the same fault in the same words as the load, so a level author sees one
    // text from either.
    EXPECT_EQ(checked.error(), lines[0].text);
}

// The number cases fail at different stages. 1e999 does not fit a double, so the JSON parser
// refuses it and no field is named; 1e39 parses but exceeds a float's 3.4e38, so the field check
// names it. 4294967296 is 2^32, which would become 0, a plausible layer, if it were cut to 32
// bits. In DeepChildren each level opens an object and a list, so 5000 levels nest about 10000
// deep against the limit of 128.
INSTANTIATE_TEST_SUITE_P(
    Faults, HostileScenes,
    ::testing::Values(
        HostileCase{"NumberBeyondADouble",
                    R"({"objects": [{"name": "D", "position": [1e999, 0, 0]}]})",
                    "scene bad.json is not valid JSON: number overflow parsing '1e999'"},
        HostileCase{"NumberBeyondADoubleInATemplate",
                    R"({"objects": [{"template": "templates/huge.json", "name": "N"}]})",
                    "object N: field template: asset templates/huge.json: is not valid JSON: "
                    "number overflow"},
        HostileCase{"NameNotAString", R"({"objects": [{"name": 5}]})",
                    "scene bad.json: field name: expected string, got int"},
        HostileCase{
            "InstanceNameNotAString",
            R"({"objects": [{"template": "templates/plain.json", "id": "p", "name": [1]}]})",
            "field name: expected string, got list"},
        HostileCase{"InstanceWithNumericIdAndNoName",
                    R"({"objects": [{"template": "templates/plain.json", "id": 7}]})",
                    "scene bad.json, object instance: field id: expected a non-empty string"},
        HostileCase{"AbstractComponent",
                    R"({"objects": [{"name": "D", "components": [{"type": "Shape"}]}]})",
                    "scene bad.json, object D: component 'Shape' cannot be created (abstract"},
        HostileCase{
            "DeepChildren",
            R"({"objects": [)" + nested(5000, R"({"name": "n", "children": [)", "", "]}") + "]}",
            "scene bad.json nests deeper than 128 lists and objects"},
        HostileCase{
            "DeepFieldValue",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "steps": )" +
                nested(100000, "[", "", "]") + "}]}]}",
            "scene bad.json nests deeper than 128"},
        HostileCase{
            "IntegerBeyondInt", R"({"objects": [{"name": "D", "layer": 4294967296}]})",
            "object D: field layer: expected int from -2147483648 to 2147483647, got 4294967296"},
        HostileCase{
            "NegativeBeyondInt",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "count": -9999999999}]}]})",
            "field count: expected int from -2147483648 to 2147483647, got -9999999999"},
        HostileCase{
            "IntegerWrittenAsFraction",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "count": 2.5}]}]})",
            "field count: expected int, got float"},
        HostileCase{
            "FloatBeyondAFloat",
            R"({"objects": [{"name": "D", "components": [{"type": "Everything", "speed": 1e39}]}]})",
            "component Everything: field speed: expected a finite float, got 1e+39"},
        HostileCase{"RotationBeyondAFloat",
                    R"({"objects": [{"name": "D", "rotation": [1e39, 0, 0]}]})",
                    "object D: field rotation[0]: expected a finite float"},
        HostileCase{"ZeroQuaternion", R"({"objects": [{"name": "D", "rotation": [0, 0, 0, 0]}]})",
                    "field rotation: expected a rotation, got [0, 0, 0, 0]"},
        HostileCase{
            "EventArgumentBeyondInt",
            R"({"objects": [{"id": "d", "name": "D", "components": [{"type": "Everything", "onUse": [{"target": "@d", "component": "Everything", "method": "Add", "args": [4294967296]}]}]}]})",
            "field onUse[0].args[0]: expected int from"},
        HostileCase{
            "OverrideOfAbsentComponent",
            R"({"objects": [{"template": "templates/plain.json", "name": "N", "overrides": {"Recorder": {}}}]})",
            "object N: overrides 'Recorder': N has no component Recorder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace samerti::test
