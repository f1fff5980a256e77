// The level compiler: what a plan becomes, the plans it refuses and where it says the mistake is,
// and damaged copies of a sound plan.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tools/levelc/LevelPlan.h"

using nlohmann::json;
using samerti::levelc::compilePlan;

namespace {

// Returns the first object whose name or id matches, or null. The pointer leads into scene, so
// scene has to outlive it, which is why the tests keep the compiled scene in a local. Objects
// without a name or id count as having an empty one.
const json* findNamed(const json& scene, const std::string& name) {
    for (const json& o : scene["objects"])
        if (o.value("name", "") == name || o.value("id", "") == name) return &o;
    return nullptr;
}

// Counts the objects the compiler numbers itself, such as Lantai1 and Lantai2, by the common start
// of their names. rfind with position 0 matches at the start of the name and nowhere else.
int countPrefixed(const json& scene, const std::string& prefix) {
    int n = 0;
    for (const json& o : scene["objects"])
        if (o.value("name", "").rfind(prefix, 0) == 0) ++n;
    return n;
}

// Compiles a plan that is expected to be sound. On a refusal it records the error as a test
// failure and returns a scene with an empty object list, so the caller's searches still have a
// list to walk and end in a null result.
json compiled(const std::string& plan) {
    samerti::Result<json> scene = compilePlan(plan);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(scene) << (scene ? "" : scene.error());
    return scene ? *scene : json::object({{"objects", json::array()}});
}

}  // namespace

TEST(LevelPlan, RoomsBecomeFloorsWallsAndPlacedObjects) {
    // Two rooms joined by a door in the wall between them; the rows read as a map seen from
    // above, the first row the farthest (largest z).
    const json scene = compiled(R"([level]
cell = 1
height = 3
wallTexture = textures/dinding.png
[legend]
B = {"id": "ranjang", "name": "Ranjang", "components": [{"type": "BoxCollider"}]}
D = {"door": true, "id": "pintu", "name": "Pintu", "offset": [-0.5, 0, 0]}
[plan]
#####
#B..#
##D##
#...#
#####
)");
    const json* bed = findNamed(scene, "ranjang");
    ASSERT_NE(bed, nullptr);
    // An object stands in the middle of its cell. B is in column 1 of row 1, counted from 0, in a
    // plan of five rows: x = 1 + 0.5 and z = 5 - 1 - 0.5 = 3.5, as z grows towards the first row.
    EXPECT_EQ((*bed)["position"], json({1.5, 0, 3.5}));
    // An entry that sets no rotation gets none written, whereas the door below has one even when
    // it is zero, because the plan works it out.
    EXPECT_FALSE(bed->contains("rotation"));
    EXPECT_EQ((*bed)["components"][0]["type"], "BoxCollider");

    const json* door = findNamed(scene, "pintu");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ((*door)["position"], json({2.0, 0, 2.5}));  // the hinge half a cell to its left
    EXPECT_EQ((*door)["rotation"], json({0, 0, 0}));
    EXPECT_EQ(countPrefixed(scene, "Ambang"), 1);  // the wall above the door

    // One floor and one ceiling rectangle under the whole house; the walls in few boxes.
    EXPECT_EQ(countPrefixed(scene, "Lantai"), 1);
    EXPECT_EQ(countPrefixed(scene, "Plafon"), 1);
    const json* floor = findNamed(scene, "Lantai1");
    // The slab covers all 5 by 5 cells, those under the walls too. It is 0.2 thick with its centre
    // at -0.1, which puts its top at y = 0, where the objects stand.
    EXPECT_EQ((*floor)["scale"], json({5, 0.2, 5}));
    EXPECT_EQ((*floor)["position"], json({2.5, -0.1, 2.5}));
    const json* wall = findNamed(scene, "Dinding1");
    ASSERT_NE(wall, nullptr);
    // A full row of five wall cells merged into one box as high as the level.
    EXPECT_EQ((*wall)["scale"], json({5, 3, 1}));
    EXPECT_EQ((*wall)["components"][1]["texture"], "textures/dinding.png");
    // The plan has 18 wall cells, so this fails if they stop being merged. It is an upper bound,
    // leaving the exact way of merging free to change.
    EXPECT_LE(countPrefixed(scene, "Dinding"), 8);
}

// The compiler works out a door's rotation from the walls beside it; the legend entry says nothing
// of it.
TEST(LevelPlan, DoorsTurnWithTheirWalls) {
    struct Case {
        const char* plan;
        json position, rotation;
    };
    // The door's cell has its centre at (2.5, 2.5) in both plans. The offset turns with the door,
    // so [-0.5, 0, 0] moves the first one to z = 3.0 and the second to x = 2.0.
    const Case cases[] = {
        // walls above and below: turned a quarter, the hinge (local -x) towards +z
        {"#####\n#.#.#\n#.D.#\n#.#.#\n#####\n", {2.5, 0, 3.0}, {0, 90, 0}},
        {"#####\n#...#\n##D##\n#...#\n#####\n", {2.0, 0, 2.5}, {0, 0, 0}},  // walls left and right
    };
    for (const Case& c : cases) {
        // There is no [level] section, so the expected positions also rest on the default cell
        // size being 1.
        const json scene = compiled(
            std::string("[legend]\nD = {\"door\": true, \"id\": \"d\", \"offset\": [-0.5, 0, 0]}\n"
                        "[plan]\n") +
            c.plan);
        const json* door = findNamed(scene, "d");
        ASSERT_NE(door, nullptr) << c.plan;
        EXPECT_EQ((*door)["position"], c.position) << c.plan;
        EXPECT_EQ((*door)["rotation"], c.rotation) << c.plan;
    }
}

TEST(LevelPlan, RepeatedLettersAreNumberedAndExtrasArePlacedAndMerged) {
    // An entry may run over several lines and the legend may hold comment lines. The player's
    // letter makes no object of its own but gives its place to the one in [extras].
    const json scene = compiled(R"([level]
cell = 2
ceiling = no
[legend]
// every bed its own id and save number
B = {"id": "ranjang${n}", "name": "Ranjang${n}",
     "components": [{"type": "ObjectSaveID", "objectID": "$100+n"}]}
P = {"place": "player", "offset": [0, 1.05, 0], "rotation": [0, 180, 0]}
[plan]
#####
#B.B#
#P.B#
#####
[extras]
{"navigation": {"excludeLayers": ["Door"]},
 "objects": [{"id": "player", "name": "Player", "tag": "Player"}]}
)");
    // Numbers start at 1 and follow the reading order of the plan: left to right, first row first.
    // Moving a letter in a plan can therefore change the ids and save numbers of others.
    for (int i = 1; i <= 3; ++i) {
        const json* bed = findNamed(scene, "ranjang" + std::to_string(i));
        ASSERT_NE(bed, nullptr) << i;
        EXPECT_EQ((*bed)["name"], "Ranjang" + std::to_string(i));
        // "$100+n" turns into a number, 101 for the first bed, while ${n} is replaced inside a
        // text.
        EXPECT_EQ((*bed)["components"][0]["objectID"], 100 + i);
    }
    // The third bed is in column 3 of row 2 in a plan of four rows: x = 3.5 * 2 = 7 and z = (4 - 2
    // - 0.5) * 2 = 3.
    EXPECT_EQ((*findNamed(scene, "ranjang3"))["position"], json({7, 0, 3}));  // cells of 2 m
    const json* player = findNamed(scene, "player");
    ASSERT_NE(player, nullptr);
    // The letter's offset and rotation were carried over to the object from the extras; the offset
    // supplies the height, 1.05.
    EXPECT_EQ((*player)["position"], json({3, 1.05, 3}));
    EXPECT_EQ((*player)["rotation"], json({0, 180, 0}));
    EXPECT_EQ(scene["navigation"]["excludeLayers"], json({"Door"}));
    EXPECT_EQ(countPrefixed(scene, "Plafon"), 0);
    EXPECT_EQ(scene["objects"].back()["name"], "Player");  // the extras follow the plan's objects
}

TEST(LevelPlan, AnOutdoorLevelStandsOnItsFloorBehindAnEdgeNobodySees) {
    // Here % marks the edge, - is a path that only changes the floor, and # is a single wall
    // inside. The floor lies at 152, so a height worked out from zero shows up at once.
    const json scene = compiled(R"([level]
cell = 2
height = 3
floor = 152
edgeHeight = 5
ceiling = no
floorColor = #203018
[legend]
- = {"floorTexture": "textures/jalan.png", "floorColor": "#806040"}
T = {"name": "Pohon${n}", "components": [{"type": "CapsuleCollider"}]}
P = {"place": "player", "offset": [0, 1, 0]}
[plan]
%%%%%%
%T--.%
%.-#.%
%P-T.%
%%%%%%
[extras]
{"objects": [{"id": "player", "name": "Player"}]}
)");
    // Everything placed stands on the raised floor.
    const json* tree = findNamed(scene, "Pohon1");
    const json* player = findNamed(scene, "player");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(player, nullptr);
    // Column 1 of row 1 with cells of 2: x = 3 and z = (5 - 1 - 0.5) * 2 = 7, at the height of the
    // floor. The player's offset of 1 is added to that height, giving 153.
    EXPECT_EQ((*tree)["position"], json({3, 152, 7}));
    EXPECT_EQ((*player)["position"], json({3, 153, 3}));
    const json* wall = findNamed(scene, "Dinding1");
    ASSERT_NE(wall, nullptr);
    // A box is placed by its centre, so half the wall's height is added to the floor: 152 + 1.5.
    EXPECT_EQ((*wall)["position"], json({7, 153.5, 5}));

    // The edge: colliders only, as tall as edgeHeight, closing the floor like walls.
    ASSERT_GE(countPrefixed(scene, "Tepi"), 1);
    for (const json& o : scene["objects"])
        if (o.value("name", "").rfind("Tepi", 0) == 0) {
            ASSERT_EQ(o["components"].size(), 1u);
            EXPECT_EQ(o["components"][0]["type"], "BoxCollider");
            EXPECT_EQ(o["scale"][1], 5);
            // The edge has its own height of 5, not the walls' 3, so its centre is at 152 + 2.5.
            EXPECT_EQ(o["position"][1], 154.5);
        }

    // The path letters make floor of their own material and no objects; the rest is the
    // level's floor. Together they cover the plan once.
    float pathArea = 0, area = 0;
    // Sums the floor slabs by area, not by number, so the checks hold however the compiler cuts
    // the floor into rectangles.
    for (const json& o : scene["objects"]) {
        if (o.value("name", "").rfind("Lantai", 0) != 0) continue;
        const float a = o["scale"][0].get<float>() * o["scale"][2].get<float>();
        area += a;
        // Half of the slab's thickness of 0.2 below the floor height, which leaves the top at 152.
        EXPECT_EQ(o["position"][1], 151.9);
        // The level sets no floor texture, so the plain slabs fall back to the empty text here and
        // must carry the level's colour.
        if (o["components"][1].value("texture", "") == "textures/jalan.png") {
            EXPECT_EQ(o["components"][1]["color"], "#806040");
            pathArea += a;
        } else {
            EXPECT_EQ(o["components"][1]["color"], "#203018");
        }
    }
    // Four path letters with cells of 2 by 2.
    EXPECT_EQ(pathArea, 4 * 4.0f);
    // All 6 by 5 cells, edge and wall cells included. An overlap would make the sum larger and a
    // gap smaller.
    EXPECT_EQ(area, 6 * 5 * 4.0f);
    EXPECT_EQ(countPrefixed(scene, "-"), 0);
    EXPECT_EQ(countPrefixed(scene, "Plafon"), 0);
}

TEST(LevelPlan, MistakesAreRefusedWithWhereTheyAre) {
    struct Case {
        const char* plan;
        // A part of the error that must occur somewhere in it, so an entry may leave out the end
        // of a long message.
        const char* message;
    };
    const Case cases[] = {
        {"[plan]\n####\n#..#\n#.#\n####\n",
         "line 4: the row is 3 characters wide, the plan's first row 4"},
        {"[plan]\n####\n#.Q#\n####\n", "line 3, column 3: unknown letter 'Q' (not in the legend)"},
        {"[plan]\n####\n#.\t#\n####\n", "line 3, column 3: unknown letter a tab"},
        {"[legend]\nD = {\"door\": true}\n[plan]\n#####\n#...#\n#.D.#\n#...#\n#####\n",
         "line 6, column 3: door 'D' needs a wall on both sides"},
        {"[legend]\nD = {\"door\": true}\n[plan]\n#####\n#...#\n#D..#\n#...#\n#####\n",
         "line 6, column 2: door 'D' needs a wall"},
        {"[legend]\nD = {\"door\": true}\n[plan]\n#####\n#...#\n##D##\n#.#.#\n#####\n",
         "line 6, column 3: door 'D' opens onto a wall; it needs floor on both sides"},
        {"[plan]\n####\n####\n", "nothing to stand on"},
        // Scene files are JSON: a texture path in Latin-1 once stopped the build with a throw.
        {"[level]\nwallTexture = textures/dind\xeeng.png\n[plan]\n###\n#.#\n###\n",
         "line 2, column 28: not UTF-8 text"},
        {"[plan]\n###\n#.#\xed\xa0\x80\n###\n", "line 3, column 4: not UTF-8 text"},
        {"[plan]\n ## \n#  #\n ## \n", "nothing to stand on"},
        {"[plan]\n###\n...\n###\n", "line 3, column 1: '.' is open to nothing beside it"},
        {"[plan]\n### #\n#...#\n#####\n", "line 3, column 4: '.' is open to nothing"},
        {"[level]\ncell = 1\n", "no [plan] section"},
        {"[plan]\n", "line 1: the [plan] is empty"},
        {"[legend]\nB = {\"id\": \n[plan]\n###\n#B#\n###\n", "line 2: "},
        {"[legend]\nB = [1, 2]\n[plan]\n###\n#B#\n###\n",
         "line 2: the entry must be a JSON object"},
        {"[legend]\n# = {}\n[plan]\n###\n#.#\n###\n", "line 2: '#' is the plan's own"},
        {"[legend]\nB = {}\nB = {}\n[plan]\n###\n#B#\n###\n",
         "line 3: 'B' is already in the legend (line 2)"},
        {"[legend]\nB = {\"position\": [1, 2, 3]}\n[plan]\n###\n#B#\n###\n",
         "line 2: the plan sets the position"},
        {"[legend]\nB = {\"offset\": [1, 2]}\n[plan]\n###\n#B#\n###\n",
         "line 2: offset must be [x, y, z]"},
        {"[legend]\nB = {\"id\": \"x\"}\n[plan]\n####\n#BB#\n####\n",
         "line 5, column 3: id 'x' is already used"},
        {"[legend]\nP = {\"place\": \"player\"}\n[plan]\n###\n#P#\n###\n",
         "line 5, column 2: 'P' places 'player', which no object of the [extras] has"},
        {"[legend]\nP = {\"place\": \"p\", \"name\": \"x\"}\n[plan]\n###\n#P#\n###\n",
         "line 2: a place entry sets only offset, rotation and its floor, not name"},
        {"[legend]\nP = {\"place\": \"p\"}\n[plan]\n####\n#PP#\n####\n[extras]\n{\"objects\": "
         "[{\"id\": \"p\"}]}\n",
         "line 5, column 3: 'P' places 'p' a second time"},
        {"[level]\nwidth = 3\n[plan]\n###\n#.#\n###\n", "line 2: unknown key 'width'"},
        {"[level]\nfloor = high\n[plan]\n###\n#.#\n###\n", "line 2: floor must be a number"},
        {"[level]\nfloor = 1e9\n[plan]\n###\n#.#\n###\n", "line 2: floor must be a number in"},
        {"[level]\nedgeHeight = 0\n[plan]\n%%%\n%.%\n%%%\n",
         "line 2: edgeHeight must be a number in [0.5, 50]"},
        {"[legend]\n% = {}\n[plan]\n###\n#.#\n###\n", "line 2: '%' is the plan's own"},
        {"[plan]\n%%%\n%.\n%%%\n", "line 3: the row is 2 characters wide"},
        {"[plan]\n%%%%\n%. %\n%%%%\n", "line 3, column 2: '.' is open to nothing"},
        {"[legend]\n- = {\"floorColor\": \"brown\"}\n[plan]\n###\n#-#\n###\n",
         "line 2: floorColor must be a colour"},
        {"[legend]\n- = {\"floorTexture\": 3}\n[plan]\n###\n#-#\n###\n",
         "line 2: floorTexture must be a string"},
        {"[level]\ncell = 0\n[plan]\n###\n#.#\n###\n",
         "line 2: cell must be a number in [0.25, 10], got '0'"},
        {"[level]\ncell = 1,5\n[plan]\n###\n#.#\n###\n", "line 2: cell must be a number"},
        {"[level]\nwallColor = red\n[plan]\n###\n#.#\n###\n", "line 2: wallColor must be a colour"},
        {"[level]\nheight = 2\ndoorHeight = 3\n[plan]\n###\n#.#\n###\n",
         "doorHeight is above height"},
        {"[rooms]\n", "line 1: unknown section [rooms]"},
        {"[plan]\n###\n#.#\n###\n[plan]\n", "line 5: a second [plan] section"},
        {"hello\n[plan]\n", "line 1: text before the first section"},
        {"[plan]\n###\n#.#\n###\n[extras]\n[1]\n", "[extras]: must be a JSON object"},
        {"[plan]\n###\n#.#\n###\n[extras]\n{\"objects\": 3}\n", "[extras]: objects must be a list"},
        {"[plan]\n###\n#.#\n###\n[extras]\n{\"objects\": [{\"id\": \"a\"}, {\"id\": \"a\"}]}\n",
         "id 'a' is already used"},
    };
    for (const Case& c : cases) {
        samerti::Result<json> scene = compilePlan(c.plan);
        // Stops the test here if the plan was accepted, since the next check reads the error and
        // there would be none.
        ASSERT_FALSE(scene) << c.plan;
        EXPECT_NE(scene.error().find(c.message), std::string::npos)
            << c.plan << "\n  got: " << scene.error();
    }
}

// Makes small random edits to a sound plan and requires one of two outcomes: an error that says
// where to look, or a scene of the right shape. An exception out of compilePlan fails the test as
// well.
TEST(LevelPlan, DamagedPlansAreRefusedOrCompiledNeverBroken) {
    const std::string sound = R"([level]
cell = 1.5
[legend]
B = {"id": "ranjang${n}", "name": "Ranjang"}
D = {"door": true, "id": "pintu${n}", "offset": [-0.5, 0, 0]}
P = {"place": "player", "offset": [0, 1, 0]}
[plan]
#######
#B.#..#
#..D.P#
#B.#..#
#######
[extras]
{"objects": [{"id": "player", "name": "Player"}]}
)";
    // The fixed seed gives the same edits in every run, so a failure can be repeated. Changing the
    // seed, the alphabet or the order of the random calls gives a different set of plans.
    std::mt19937 random(7);
    // Plan letters together with the marks that sections, settings and JSON are built from, so the
    // edits strike the syntax and not just the texts.
    const std::string alphabet = "#%. BDP\n\t[]{}\":,=$x0";
    int compiledOnes = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string plan = sound;
        // One to three edits a round: few enough that some plans still compile, which the last
        // check of the test depends on.
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            const size_t at = random() % plan.size();
            switch (random() % 3) {
            case 0: plan[at] = alphabet[random() % alphabet.size()]; break;
            // Removes one to four characters, cut off at the end of the text: at the last position
            // just one goes.
            case 1:
                plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(at),
                           plan.begin() + static_cast<std::ptrdiff_t>(
                                              std::min(plan.size(), at + 1 + random() % 4)));
                break;
            default:
                plan.insert(plan.begin() + static_cast<std::ptrdiff_t>(at),
                            alphabet[random() % alphabet.size()]);
                break;
            }
            // The next edit takes a remainder by plan.size(), which must not be zero.
            if (plan.empty()) plan = "x";
        }
        samerti::Result<json> scene = compilePlan(plan);
        if (!scene) {
            // Every refusal says where to look.
            const std::string& e = scene.error();
            // An error with no line to point at names the plan or a section instead, as those
            // about [extras] do.
            EXPECT_TRUE(e.rfind("line ", 0) == 0 || e.rfind("the plan", 0) == 0 ||
                        e.rfind("[", 0) == 0)
                << e << "\n"
                << plan;
            continue;
        }
        ++compiledOnes;
        // The shape is checked from the outside in, because looking up "objects" in something
        // other than an object would throw.
        ASSERT_TRUE(scene->is_object());
        ASSERT_TRUE((*scene)["objects"].is_array());
        for (const json& o : (*scene)["objects"]) ASSERT_TRUE(o.is_object()) << plan;
    }
    EXPECT_GT(compiledOnes, 0);  // the loop reached the compiler's output, not only its refusals
}
