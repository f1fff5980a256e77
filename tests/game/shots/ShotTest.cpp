// Pictures of the real game: each test plays a real scene headless to a moment a player sees,
// then draws it into a window on the (virtual) display and checks that the frame shows something
// and that the canvas laid out the texts that belong to the moment. The pictures go to
// build/.../screenshots/NAME.png; tools/screenshots.sh copies them into docs/screenshots.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Settings.h"
#include "engine/render/LaidText.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/window/Window.h"
#include "game/enemy/Enemy.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilsandra.h"
#include "game/player/PlayerController.h"
#include "game/world/Puzzle.h"
#include "game/world/PuzzleBlock.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/Scenario.h"
#include "tests/support/UiClick.h"

using namespace samerti;
using samerti::test::Scenario;
using samerti::test::ScenarioOptions;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

ScenarioOptions at(std::string scene, float frameDt = 1.0f / 60) {
    ScenarioOptions options;
    options.scene = std::move(scene);
    options.frameDt = frameDt;
    options.screenWidth = kWidth;
    options.screenHeight = kHeight;
    return options;
}

// How much the picture varies: the share of its most common colour and how many colours it has
// (each channel counted in steps of 16).
struct Variety {
    double commonest = 1;
    int colours = 0;
};

Variety varietyOf(const Texture& picture) {
    std::map<int, int> counts;
    for (size_t p = 0; p + 3 < picture.pixels.size(); p += 4)
        ++counts[(picture.pixels[p] >> 4) << 8 | (picture.pixels[p + 1] >> 4) << 4 |
                 picture.pixels[p + 2] >> 4];
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    const double pixels = double(picture.width) * picture.height;
    return {pixels > 0 ? most / pixels : 1, int(counts.size())};
}

// Writes the picture into the build tree and checks it is no blank or flat frame.
void checkPicture(const Texture& picture, const std::string& name) {
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    const std::filesystem::path folder = std::filesystem::path(SAMERTI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const Result<void> written = writePng(folder / (name + ".png"), picture);
    EXPECT_TRUE(written) << written.error();
    const Variety v = varietyOf(picture);
    // A panel over the night's black is a real frame; a blank one is a single colour.
    EXPECT_LT(v.commonest, 0.95) << name << ": one colour covers nearly the whole frame";
    EXPECT_GE(v.colours, 24) << name << ": too few colours for a scene";
}

// The texts of the frame, each as its lines joined by '\n'.
std::vector<std::string> shown(const std::vector<LaidText>& texts) {
    std::vector<std::string> all;
    for (const LaidText& t : texts) {
        std::string joined;
        for (const LaidLine& l : t.lines) joined += (joined.empty() ? "" : "\n") + l.text;
        all.push_back(joined);
    }
    return all;
}

std::string listed(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += "\n  \"" + t + "\"";
    return out;
}

// Every text of `expected` is one the frame drew whole.
void expectTexts(const Scenario& s, const std::vector<std::string>& expected) {
    const std::vector<std::string> texts = shown(s.texts());
    for (const std::string& e : expected)
        EXPECT_NE(std::find(texts.begin(), texts.end(), e), texts.end())
            << "\"" << e << "\" is not among the texts drawn:" << listed(texts);
}

// No text the frame drew is `text`.
void expectNoText(const Scenario& s, const std::string& text) {
    const std::vector<std::string> texts = shown(s.texts());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end())
        << "\"" << text << "\" is drawn";
}

// The frame's text of the UI text on `object`; fails the test when it was not drawn.
const LaidText* drawnOn(const std::vector<LaidText>& texts, const std::string& object) {
    for (const LaidText& t : texts)
        if (t.object == object) return &t;
    ADD_FAILURE() << object << " was not drawn";
    return nullptr;
}

// An Arabic line as a reader sees it: shaped right to left in one Arabic run whose letters are
// joined (most glyphs are contextual forms, not the letters' isolated ones).
void expectShapedArabic(const LaidText& text) {
    ASSERT_EQ(text.lines.size(), 1u) << text.object;
    const LaidLine& line = text.lines[0];
    EXPECT_TRUE(line.rightToLeft) << line.text;
    ASSERT_EQ(line.runs.size(), 1u) << line.text;
    const LaidRun& run = line.runs[0];
    EXPECT_TRUE(run.arabic && run.rightToLeft) << line.text;
    ASSERT_GE(run.glyphs.size(), 6u) << line.text;
    for (size_t i = 1; i < run.glyphs.size(); ++i)
        EXPECT_LE(run.glyphs[i].cluster, run.glyphs[i - 1].cluster) << "glyph " << i;
    EXPECT_GT(run.glyphs.front().cluster, run.glyphs.back().cluster) << "drawn from the right";
    const auto joined = std::count_if(run.glyphs.begin(), run.glyphs.end(),
                                      [](const LaidGlyph& g) { return g.glyph != g.plain; });
    EXPECT_GT(joined, std::ptrdiff_t(run.glyphs.size() / 3)) << "letters drawn isolated";
}

// Turns the player's view onto `point` from the next frame on, as her look input would.
void face(PlayerController& p, Vec3 point) {
    const Vec3 d = point - p.cameraTransform->position();
    p.Look = {std::atan2(d.x, d.z) * 57.29578f,
              std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f};
}

// Whether `point` lies in front of the player's camera, within `degrees` of where it looks.
bool inView(const PlayerController& p, Vec3 point, float degrees) {
    const Transform& eye = *p.cameraTransform;
    const Vec3 d = normalized(point - eye.position());
    return dot(d, eye.forward()) > std::cos(degrees * 0.0174533f);
}

class Shot : public ::testing::Test {
protected:
    void SetUp() override { window = openTestWindow(kWidth, kHeight); }
    std::unique_ptr<Window> window;
};

}  // namespace

TEST_F(Shot, MainMenu) {
    if (!window) return;
    Scenario s(at("MainMenu"));
    s.draw(*window);
    s.seconds(1);
    checkPicture(s.picture(), "mainmenu");
    expectTexts(s, {"SAMERTI", "Mirna dibawa kuntilanak ke alam gaib.", "Mulai", "Latihan Membaca",
                    "Keluar"});
}

TEST_F(Shot, HouseRoomWithTheHuntingGhost) {
    if (!window) return;
    Scenario s(at("rumah", 0.02f));
    s.seconds(3.2f);  // the lives screen lets her go
    PlayerController& player = s.get<PlayerController>("Player");
    Enemy& ghost = s.get<Enemy>("Hantu");
    SceneObject& body = s.find("Hantu");
    // In the corridor four cells east of where the ghost starts, where it walks first, facing it.
    const Vec3 start = body.transform().position();
    s.find("Player").transform().setPosition({start.x + 4.8f, 1.05f, start.z});
    s.frame();
    face(player, start + Vec3{0, 1.4f, 0});
    const bool hunted = s.until(
        [&] {
            const Vec3 at = body.transform().position();
            return ghost.chasePlayer && inView(player, at + Vec3{0, 1.2f, 0}, 20) &&
                   distance(at, player.transform().position()) < 5;
        },
        20);
    ASSERT_TRUE(hunted) << "the ghost never came after her in view";
    s.draw(*window);
    s.frame();
    checkPicture(s.picture(), "rumah-hantu");
    expectTexts(s, {"Cari jalan keluar dari rumah ini."});
    expectNoText(s, "Kamu tertangkap");
}

TEST_F(Shot, HousePhotoPuzzle) {
    if (!window) return;
    Scenario s(at("rumah", 0.02f));
    s.seconds(3.2f);
    PlayerController& player = s.get<PlayerController>("Player");
    // Into the hint's volume in front of the photo, up to the wall, then the block above the gap
    // slid into it with the interaction button.
    const Vec3 hint = s.find("foto").transform().position();
    s.find("Player").transform().setPosition({hint.x, 1.05f, hint.z});
    s.seconds(0.5f);
    const Vec3 photo = s.find("Foto").transform().position();
    s.find("Player").transform().setPosition({photo.x + 0.2f, 1.05f, photo.z - 1.1f});
    s.frame();
    face(player, s.find("Blok0").transform().position());
    s.play("0.2 tap Interact\n");
    s.seconds(0.6f);
    EXPECT_EQ(s.get<PuzzleBlock>("Blok0").ID, 2) << "the block beside the gap did not slide";
    EXPECT_FALSE(s.get<Puzzle>("Foto").activated);
    EXPECT_TRUE(s.find("TombolBantuan").activeInHierarchy()) << "no help button";
    s.draw(*window);
    s.frame();
    checkPicture(s.picture(), "rumah-foto");
    expectTexts(s, {"Foto-foto ini menyimpan petunjuk."});
}

// The forest as a player comes back to it, the recitation tutorial seen. The developer keys
// bring the ghosts and the ending without the walks between them.
ScenarioOptions forest(float frameDt = 1.0f / 60) {
    ScenarioOptions options = at("hutan", frameDt);
    options.developer = true;
    options.beforeLoad = [](Scenario& s) { s.settings().setFloat("tutorial", 1.0f); };
    return options;
}

// Until the forest's intro has handed over to the player and its overlays have gone.
void playIntro(Scenario& s) {
    ASSERT_TRUE(s.until([&] { return !s.tryFind("IntroHutan"); }, 30)) << "the intro never ended";
}

TEST_F(Shot, ForestChasingGhostAndItsVerse) {
    if (!window) return;
    Scenario s(forest());
    kontrolhutan& hutan = s.get<kontrolhutan>("Player");
    playIntro(s);
    s.play("0 key down Z\n0.05 key up Z\n");  // a chasing ghost, ten units ahead of her
    ASSERT_TRUE(s.until([&] { return hutan.objayat && hutan.objayat->activeInHierarchy(); }, 8))
        << "the ghost asked for no verse";
    ASSERT_TRUE(hutan.kuntihutan);
    PlayerController& player = s.get<PlayerController>("Player");
    EXPECT_TRUE(inView(player, hutan.kuntihutan->transform().position() + Vec3{0, 1, 0}, 35));
    s.draw(*window);
    s.frame();
    checkPicture(s.picture(), "hutan-kuntilanak");
    expectTexts(s, {hutan.ayat1[0], hutan.arab1[0]});
    const std::vector<LaidText> texts = s.texts();
    if (const LaidText* arabic = drawnOn(texts, hutan.txtarab->object().name()))
        expectShapedArabic(*arabic);
}

TEST_F(Shot, ForestOldHouseItsKuntilanakAndItsVerse) {
    if (!window) return;
    Scenario s(forest());
    kontrolhutan& hutan = s.get<kontrolhutan>("Player");
    playIntro(s);
    // Through the old house's door, as if the forest key had opened it: over its boundary, where
    // the captive girl and her kuntilanak appear, into the kuntilanak's recitation zone.
    SceneObject& player = s.find("Player");
    const float floor = s.find("RumahTua").transform().position().y;
    for (const char* zone : {"BatasSandra1", "BatasSandra2"}) {
        const Vec3 at = s.find(zone).transform().position();
        player.transform().setPosition({at.x, floor + 1.05f, at.z});
        s.frames(3);
    }
    ASSERT_TRUE(s.until([&] { return hutan.objayat && hutan.objayat->activeInHierarchy(); }, 3))
        << "the house's kuntilanak asked for no verse";
    ASSERT_TRUE(hutan.kuntisandra);
    EXPECT_EQ(hutan.nomorayat, 2);
    face(s.get<PlayerController>("Player"),
         s.find("KuntilanakRumah").transform().position() + Vec3{0, 1.3f, 0});
    s.frames(2);
    s.draw(*window);
    s.frame();
    checkPicture(s.picture(), "hutan-rumahtua");
    expectTexts(s, {hutan.ayat2[0], hutan.arab2[0]});
    const std::vector<LaidText> texts = s.texts();
    if (const LaidText* arabic = drawnOn(texts, hutan.txtarab->object().name()))
        expectShapedArabic(*arabic);
}

TEST_F(Shot, ForestWinPanel) {
    if (!window) return;
    Scenario s(forest());
    kontrolhutan& hutan = s.get<kontrolhutan>("Player");
    playIntro(s);
    // At the grave once Sulis has sent her there: its read button starts the prayer, whose three
    // steps the developer key V passes at once; then the ending walk, the pocong and the win.
    hutan.bacakuburan = true;
    const Vec3 grave = s.find("KuburanLaras").transform().position();
    s.find("Player").transform().setPosition({grave.x, grave.y + 1.05f, grave.z - 1.5f});
    ASSERT_TRUE(s.until([&] { return s.find("TombolBaca").activeInHierarchy(); }, 1))
        << "the grave offers no prayer";
    test::click(s, "TombolBaca");
    ASSERT_TRUE(hutan.bacadoa) << "the prayer did not begin";
    s.play("0 key down V\n0.05 key up V\n");
    ASSERT_TRUE(s.until([&] { return s.find("PanelMenang").activeInHierarchy(); }, 60))
        << "no win panel";
    s.seconds(1);  // its fade ends
    s.draw(*window);
    s.frame();
    checkPicture(s.picture(), "hutan-menang");
    expectTexts(s,
                {"Tamat", "Arwah Laras kini tenang. Mirna dan Sulis bisa pulang.", "Menu utama"});
    expectNoText(s, "Jongkok");  // the controls went with the prayer
}

TEST_F(Shot, ForestConversationWithTheMan) {
    if (!window) return;
    Scenario s(forest());
    playIntro(s);
    // Beside the man, whose trigger offers the talk button, facing him; his first line typed out.
    const Vec3 man = s.find("OrangMuslim").transform().position();
    s.find("Player").transform().setPosition({man.x, man.y + 1.05f, man.z - 1.5f});
    ASSERT_TRUE(s.until([&] { return s.find("TombolBicara").activeInHierarchy(); }, 2))
        << "the man offers no talk";
    face(s.get<PlayerController>("Player"), man + Vec3{0, 1.5f, 0});
    s.frames(2);
    test::click(s, "TombolBicara");
    ASSERT_TRUE(s.until([&] { return s.find("Percakapan1").activeInHierarchy(); }, 2));
    s.seconds(3);
    EXPECT_TRUE(inView(s.get<PlayerController>("Player"), man + Vec3{0, 1.5f, 0}, 10))
        << "moving the pointer to the button turned her away from him";
    s.draw(*window);
    s.frame();
    checkPicture(s.picture(), "hutan-percakapan");
    // The typed line sits inside its panel with a margin on every side.
    const std::vector<LaidText> texts = s.texts();
    const LaidText* line = drawnOn(texts, "TeksPercakapan1");
    ASSERT_TRUE(line);
    ASSERT_FALSE(line->lines.empty());
    EXPECT_EQ(line->lines[0].text, "Mirna : Bapak siapa? dan saya sekarang ada di mana pak?");
    const Rect2 panel = s.world().service<Ui>().screenRect(s.get<UiRect>("Percakapan1"));
    EXPECT_GE(line->screen.min.x - panel.min.x, 16) << "no margin on the left";
    EXPECT_GE(line->screen.min.y - panel.min.y, 10) << "no margin below";
    EXPECT_GE(panel.max().x - line->screen.max().x, 16) << "no margin on the right";
    EXPECT_GE(panel.max().y - line->screen.max().y, 10) << "no margin on top";
}
