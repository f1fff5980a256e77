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

#include "engine/render/LaidText.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/window/Window.h"
#include "game/enemy/Enemy.h"
#include "game/player/PlayerController.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/Scenario.h"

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
    EXPECT_LT(v.commonest, 0.9) << name << ": one colour covers most of the frame";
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
