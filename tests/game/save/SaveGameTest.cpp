// The small house played through the harness: doors, the padlock, the photo puzzle and the
// one-shot trigger change as the player acts on them, the level is saved, and a new run with
// "LoadGame" 1 finds every one of them as it was saved, with what was used up gone. A damaged
// save changes nothing and keeps the file.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/anim/ClipPlayer.h"
#include "engine/physics/Body.h"
#include "engine/scene/Scenes.h"
#include "game/flow/GameControll.h"
#include "game/player/PlayerController.h"
#include "game/save/SaveGameManager.h"
#include "game/world/Door.h"
#include "game/world/DoorSiders.h"
#include "game/world/Lock.h"
#include "game/world/Puzzle.h"
#include "game/world/PuzzleBlock.h"
#include "game/world/TriggerEvents.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

using test::Scenario;
using test::ScenarioOptions;

// The tests here share this one scene; those that need a second run build a fresh Scenario from it
// instead of resetting the first.
constexpr const char* kHouse = "tests/scenes/rumahkecil.json";

// Binary mode keeps the bytes as they are on disk, so two reads can be compared for an exact
// match. A file that cannot be opened gives an empty string rather than an error, and the
// comparison then fails.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before a scenario starts.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Options for one run whose save file lives in `data`. Passing the same folder to two runs is what
// lets the second find what the first saved.
ScenarioOptions house(const std::filesystem::path& data, bool loadGame, std::string input = {}) {
    ScenarioOptions o;
    o.scene = kHouse;
    o.dataFolder = data;
    o.input = std::move(input);
    // The setting has to be in place before the scene loads, because the load at start-up depends
    // on it. The flag is captured by value since the callback runs after this function has
    // returned.
    o.beforeLoad = [loadGame](Scenario& s) { s.settings().setInt("LoadGame", loadGame ? 1 : 0); };
    return o;
}

// State 0 is shut, 1 is opened by an interaction from side 0 and 2 from side 1. The clip's last
// letter follows that state, so a door opened as A also closes as A, whichever side is acted on.
TEST(HouseDoors, OpenAwayFromTheSideActedOnAndCloseTheWayTheyOpened) {
    Scenario s({.scene = kHouse});
    s.frame();
    Door& door = s.get<Door>("PintuGembok");
    // Takes the padlock's hold off the door; with the count left as the scene sets it, the door
    // would stay at state 0, as the next test shows.
    door.locksCount = 0;
    ClipPlayer& clips = s.get<ClipPlayer>("PintuGembok");

    s.get<DoorSiders>("SisiB").InteractWithDoor();  // the first SisiB is the locked door's
    Door& locked = s.get<Door>("PintuKunci");
    EXPECT_EQ(locked.state, 0) << "a locked door only rattles";

    door.InteractDoor(0);
    EXPECT_EQ(door.state, 1);
    EXPECT_EQ(clips.currentClipName(), "PintuBukaA");
    door.InteractDoor(1);
    EXPECT_EQ(door.state, 1) << "an interaction while the door moves is dropped";
    // Lets the opening movement finish, because an interaction sent earlier would be dropped like
    // the one just above.
    s.seconds(1.1f);
    door.InteractDoor(1);
    EXPECT_EQ(door.state, 0);
    EXPECT_EQ(clips.currentClipName(), "PintuTutupA");
    s.seconds(1);
    door.InteractDoor(1);
    EXPECT_EQ(door.state, 2);
    EXPECT_EQ(clips.currentClipName(), "PintuBukaB");
    s.seconds(1.1f);
    // The mirrored case: the door stands at state 2, so acting from side 0 still closes it with
    // the B clip.
    door.InteractDoor(0);
    EXPECT_EQ(clips.currentClipName(), "PintuTutupB");
}

// A door can be held in two independent ways, by its own `locked` flag and by a count of padlocks.
// The first half clears the flag with the key, the second brings the count to 0 through the lock.
TEST(HouseDoors, TheKeyUnlocksWithoutOpeningAndThePadlockDropsThenGoes) {
    Scenario s({.scene = kHouse});
    s.frame();
    Door& locked = s.get<Door>("PintuKunci");
    locked.InteractDoor(0);
    EXPECT_EQ(s.get<ClipPlayer>("PintuKunci").currentClipName(), "PintuGoyang");
    // Gives the rattle time to pass, so the later interaction is not lost to a door that is still
    // moving.
    s.seconds(0.5f);
    locked.UnlockDoor();
    EXPECT_FALSE(locked.locked);
    EXPECT_EQ(locked.state, 0) << "unlocking does not open";
    locked.InteractDoor(0);
    EXPECT_EQ(locked.state, 1);

    Door& held = s.get<Door>("PintuGembok");
    held.InteractDoor(0);
    EXPECT_EQ(held.state, 0) << "the padlock holds it shut";
    s.seconds(0.5f);
    s.get<Lock>("Gembok").UnlockLock();
    EXPECT_EQ(held.locksCount, 0);
    EXPECT_TRUE(s.get<Lock>("Gembok").isOpen);
    EXPECT_FALSE(s.get<Body>("Gembok").isKinematic) << "the opened lock drops";
    // The two waits bracket the removal: at 0.9 s the padlock must still exist, at 1.1 s it must
    // be gone.
    s.seconds(0.9f);
    EXPECT_NE(s.tryFind("Gembok"), nullptr);
    s.seconds(0.2f);
    EXPECT_EQ(s.tryFind("Gembok"), nullptr) << "gone 1.0 s after opening";
    held.InteractDoor(1);
    EXPECT_EQ(held.state, 2);
}

// A block's ID is the cell it stands in, and the puzzle is solved when Blok0, Blok1 and Blok2
// stand in cells 0, 1 and 2. The scene starts one slide short of that.
TEST(PhotoPuzzle, SolvedByHandOnceAndThroughTheHelpPanel) {
    {
        Scenario s({.scene = kHouse});
        s.frame();
        Puzzle& puzzle = s.get<Puzzle>("Foto");
        EXPECT_FALSE(puzzle.activated);
        SceneObject& help = s.find("TombolBantuan");
        // Hidden by hand first, so that finding it active afterwards proves the attempt turned it
        // on, even though the block did not move.
        help.setActive(false);
        s.get<PuzzleBlock>("Blok1").PuzzleMoveBlock();  // diagonal to the gap: stays
        EXPECT_EQ(s.get<PuzzleBlock>("Blok1").ID, 1);
        EXPECT_TRUE(help.activeSelf()) << "any attempt shows the help button";
        s.get<PuzzleBlock>("Blok2").PuzzleMoveBlock();
        EXPECT_EQ(s.get<PuzzleBlock>("Blok2").ID, 2);
        EXPECT_TRUE(puzzle.activated);
        EXPECT_EQ(s.logCount("foto berhasil"), 1);
        s.get<PuzzleBlock>("Blok2").PuzzleMoveBlock();
        EXPECT_EQ(s.logCount("foto berhasil"), 1) << "a solved puzzle ignores moves";
    }
    {
        Scenario s({.scene = kHouse});
        s.frame();
        Puzzle& puzzle = s.get<Puzzle>("Foto");
        puzzle.bukabantuan();
        EXPECT_TRUE(s.find("PanelBantuan").activeSelf());
        EXPECT_TRUE(s.get<PlayerController>("Player").locked);
        puzzle.tidak();
        EXPECT_FALSE(s.find("PanelBantuan").activeSelf());
        EXPECT_FALSE(s.get<PlayerController>("Player").locked);
        // The panel is opened again because declining closed it; arranging the blocks from here
        // must also free the player, which the last check covers.
        puzzle.bukabantuan();
        puzzle.susunpuzle();
        EXPECT_TRUE(puzzle.activated);
        // Both the cell number and the world position are checked, since a block could carry the
        // right ID while still standing elsewhere.
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Blok" + std::to_string(i);
            EXPECT_EQ(s.get<PuzzleBlock>(name).ID, i);
            EXPECT_LT(length(s.find(name).transform().position() - puzzle.posisi[size_t(i)]),
                      1e-5f);
        }
        EXPECT_FALSE(s.get<PlayerController>("Player").locked);
    }
}

TEST(SaveGame, ANewRunWithLoadGameFindsTheHouseAsItWasSaved) {
    test::TempFolder data;
    std::string saved;
    {
        // Walk back into the trigger once the lives screen has gone.
        Scenario s(house(data.root(), false, "3.2 axis Vertical -1\n4.2 axis Vertical 0\n"));
        // Runs past both input lines: she walks backwards from 3.2 s to 4.2 s, then stands still.
        s.seconds(4.5f);
        EXPECT_TRUE(s.get<TriggerEvents>("Pemicu").activated);
        EXPECT_TRUE(s.find("Lampu").activeSelf());

        Door& locked = s.get<Door>("PintuKunci");
        locked.UnlockDoor();
        locked.InteractDoor(1);
        s.get<Lock>("Gembok").UnlockLock();
        s.get<PuzzleBlock>("Blok2").PuzzleMoveBlock();
        s.world().destroy(s.find("Kunci"));  // the key was used up
        // A new run starts with 3 lives, so 2 can only come from the save.
        s.get<GameControll>().lifeCount = 2;
        s.seconds(1.5f);  // the opened padlock is gone too
        s.get<SaveGameManager>().Save();
        EXPECT_TRUE(s.logged((data.root() / "save.xml").string()));
        EXPECT_EQ(s.settings().getInt("HasSaveGame"), 1);
        EXPECT_EQ(s.settings().getString("SaveScene"), s.world().scenes().activeName());
        saved = readFile(data.root() / "save.xml");
    }
    // State 2 records that the door was opened from side 1, so the direction survives and not just
    // the fact that it is open.
    EXPECT_NE(saved.find("<instance id=\"20\" locked=\"false\" state=\"2\" locks=\"0\" />"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<instance id=\"40\" state=\"true\" />"), std::string::npos) << saved;
    // The closing quote in the pattern keeps id 20 from matching.
    EXPECT_EQ(saved.find("id=\"2\" "), std::string::npos) << "the used key is left out";
    EXPECT_NE(saved.find("  <lifes>2</lifes>\n</gen>\n"), std::string::npos) << saved;

    Scenario s(house(data.root(), true));
    s.frame();
    EXPECT_TRUE(s.logged("GameLoaded!"));
    EXPECT_EQ(s.get<GameControll>().lifeCount, 2);
    const Door& locked = s.get<Door>("PintuKunci");
    EXPECT_FALSE(locked.locked);
    EXPECT_EQ(locked.state, 2);
    EXPECT_EQ(s.get<ClipPlayer>("PintuKunci").currentClipName(), "PintuBukaB");
    EXPECT_EQ(s.get<Door>("PintuGembok").locksCount, 0);
    EXPECT_TRUE(s.get<Puzzle>("Foto").activated) << "restored blocks stand solved";
    EXPECT_EQ(s.get<PuzzleBlock>("Blok2").ID, 2);
    EXPECT_TRUE(s.get<TriggerEvents>("Pemicu").activated);
    EXPECT_TRUE(s.find("Lampu").activeSelf()) << "the trigger's OnSaveEvent lit the lamp again";
    // Another frame passes before the lookups, so removals requested while loading have had time
    // to take effect.
    s.frame();
    EXPECT_EQ(s.tryFind("Kunci"), nullptr) << "missing from the save: removed";
    EXPECT_EQ(s.tryFind("Gembok"), nullptr);
    // An object nobody touched is still there, which shows that loading removes what the save
    // lacks and not every pickup.
    EXPECT_NE(s.tryFind("Screwdriver"), nullptr);
    EXPECT_EQ(readFile(data.root() / "save.xml"), saved) << "loading never writes the file";
}

TEST(SaveGame, ADamagedSaveChangesNothingAndKeepsTheFile) {
    // Where a case holds a readable entry for door 20, it comes before the damage and would unlock
    // and open the door. A loader that applied entries while still reading would therefore be
    // caught by the checks below.
    const struct {
        const char* name;
        const char* text;
        const char* logged;
    } cases[] = {
        {"not xml", "<gen><instance", "line 1: not a save file"},
        {"no lifes",
         "<gen>\n  <instance id=\"20\" locked=\"false\" state=\"1\" locks=\"0\" />\n</gen>\n",
         "no 'lifes' element"},
        {"instance without id",
         "<gen>\n  <instance id=\"20\" locked=\"false\" state=\"1\" locks=\"0\" />\n  <instance "
         "state=\"true\" />\n  <lifes>1</lifes>\n</gen>\n",
         "line 3: an instance without 'id'"},
        {"unreadable attribute",
         "<gen>\n  <instance id=\"20\" locked=\"false\" state=\"1\" locks=\"0\" />\n  <instance "
         "id=\"40\" state=\"maybe\" />\n  <lifes>1</lifes>\n</gen>\n",
         "line 3: object 40: attribute 'state': expected true or false, got 'maybe'"},
        {"missing attribute",
         "<gen>\n  <instance id=\"2\" x=\"1\" y=\"0\" z=\"1\" rx=\"0\" ry=\"0\" />\n  "
         "<lifes>1</lifes>\n</gen>\n",
         "line 2: object 2: no attribute 'rz'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so no file or setting from the case before can carry over.
        test::TempFolder data;
        writeFile(data.root() / "save.xml", c.text);
        Scenario s(house(data.root(), true));
        s.frame();
        EXPECT_TRUE(s.logged(c.logged));
        EXPECT_TRUE(s.logged("nothing was loaded and the file is kept"));
        // Three is the starting count; the cases that have a `lifes` element say 1, so a partial
        // load would show here.
        EXPECT_EQ(s.get<GameControll>().lifeCount, 3);
        EXPECT_TRUE(s.get<Door>("PintuKunci").locked);
        EXPECT_EQ(s.get<Door>("PintuKunci").state, 0);
        s.frame();
        EXPECT_NE(s.tryFind("Kunci"), nullptr) << "nothing destroyed";
        EXPECT_EQ(readFile(data.root() / "save.xml"), c.text);
    }
}

// With "LoadGame" 1 and an empty folder, start-up passes over the missing file silently, while an
// explicit Load() reports it.
TEST(SaveGame, LoadWithoutAFileSaysSoAndStartUpSaysNothing) {
    test::TempFolder data;
    Scenario s(house(data.root(), true));
    s.frame();
    EXPECT_FALSE(s.logged("GameLoaded!"));
    EXPECT_FALSE(s.logged("Save file not found!"));
    s.get<SaveGameManager>().Load();
    EXPECT_TRUE(s.logged("Save file not found!"));
}

}  // namespace
}  // namespace samerti
