/*
 * Checks UI images and texts by drawing real frames and reading back pixels, renderer counters and
 * the list of drawn texts. Tests put objects under the canvas held in root, mostly through image()
 * and text(), then call frame(), which draws the world and returns the picture. Positions are
 * pixels of a 160x120 picture with y growing upwards, so a small y is near the bottom. Counters
 * and text lists describe the frame just drawn, so they are read before the next frame() call.
 */
#include "engine/core/Log.h"
#include "tests/render/RenderFixture.h"

namespace samerti {
namespace {

class UiDrawing : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip or fatal failure in the base SetUp() only ends that function, so this one has to
        // stop by itself before it touches the renderer.
        if (IsSkipped() || HasFatalFailure()) return;
        // White ambient light lets a mesh show its full colour, and the black camera background
        // leaves the red channel at 0 where nothing is drawn. The pixel thresholds below count on
        // both.
        renderer->setSettings({.ambient = Color::white()});
        camera({0, 0, 0}, Color::black());
        root = &canvas();
    }

    // min is the lower-left corner: {20, 50} with size {100, 20} covers x 20 to 120 and y 50 to
    // 70. Objects become siblings under root in call order, and later ones are drawn on top.
    UiImage& image(const std::string& name, Vec2 min, Vec2 size, Color color) {
        UiImage& i = uiObject(*root, name, min, size).add<UiImage>();
        i.color = color;
        return i;
    }

    UiText& text(const std::string& name, Vec2 min, Vec2 size, std::string value) {
        UiText& t = uiObject(*root, name, min, size).add<UiText>();
        t.text = std::move(value);
        t.fontSize = 20;
        return t;
    }

    // Pixels in [x0, x1) x [y0, y1) whose red channel exceeds `threshold`.
    static int bright(const Texture& t, int x0, int y0, int x1, int y1, int threshold = 128) {
        // Only red is compared, so white and red text count but green or blue would not. The area
        // is not clipped here; callers keep it inside the picture.
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (t.pixel(x, y)[0] > threshold) ++count;
        return count;
    }

    SceneObject* root = nullptr;
};

// Half-transparent black over red leaves 255 * (1 - 0.5), about 128. At alpha 0 the same overlay
// must leave the red untouched.
TEST_F(UiDrawing, FullScreenOverlayWithAlphaDarkensTheWorld) {
    mesh("Red", {0, 0, 3}, Color::red()).transform().setLocalScale({10, 10, 1});
    SceneObject& fade = world->create("Fade", &root->transform());
    fade.add<UiRect>().fillParent();
    UiImage& overlay = fade.add<UiImage>();
    overlay.color = {0, 0, 0, 0.5f};
    overlay.raycastTarget = false;
    const auto p = frame().pixel(80, 60);
    EXPECT_NEAR(p[0], 128, 20);
    overlay.color.a = 0;
    EXPECT_GT(frame().pixel(80, 60)[0], 240);
}

// The bar spans x 20 to 120, so a fill of 0.5 ends at x 70. The probes at 65 and 75 sit just
// either side of that edge.
TEST_F(UiDrawing, FillAmountDrawsOnlyThatPartOfTheBar) {
    UiImage& bar = image("Bar", {20, 50}, {100, 20}, Color::white());
    bar.fillMethod = FillMethod::Horizontal;
    bar.setFillAmount(0.5f);
    const Texture picture = frame();
    EXPECT_TRUE(near(picture.pixel(30, 60), Color::white()));
    EXPECT_TRUE(near(picture.pixel(65, 60), Color::white()));
    EXPECT_TRUE(near(picture.pixel(75, 60), Color::black()));
    EXPECT_TRUE(near(picture.pixel(110, 60), Color::black()));
}

TEST_F(UiDrawing, LaterSiblingsCoverEarlierOnesInOneBatch) {
    image("Panel", {10, 10}, {140, 100}, {0.2f, 0.2f, 0.2f, 1});
    image("Button", {40, 40}, {60, 30}, Color::green());
    const Texture picture = frame();
    // (50, 50) lies in both rectangles, so it shows which one was drawn last; (20, 20) lies in the
    // panel alone.
    EXPECT_TRUE(near(picture.pixel(50, 50), Color::green()));
    EXPECT_TRUE(near(picture.pixel(20, 20), {0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(renderer->stats().uiQuads, 2);
    EXPECT_EQ(renderer->stats().drawCalls, 1);  // no meshes: the UI batch alone
}

TEST_F(UiDrawing, SpriteImagesShowTheirPixels) {
    std::filesystem::create_directories(assetDir / "textures");
    ASSERT_TRUE(writePng(assetDir / "textures/tombol.png", Texture{1, 1, {0, 0, 255, 255}}));
    // The white tint leaves the sprite's colours as they are, so the single blue pixel, stretched
    // over the button, must come out blue.
    UiImage& button = image("Button", {40, 40}, {40, 40}, Color::white());
    Result<Asset<Sprite>> sprite = world->assets().load<Sprite>("textures/tombol.png");
    ASSERT_TRUE(sprite) << sprite.error();
    button.sprite = *sprite;
    EXPECT_TRUE(near(frame().pixel(60, 60), Color::blue()));
}

TEST_F(UiDrawing, TextIsDrawnInsideItsRectangle) {
    UiText& label = text("Label", {10, 70}, {140, 40}, "Misi : Cari kunci");
    label.color = Color::red();
    const Texture picture = frame();
    EXPECT_GT(bright(picture, 10, 70, 150, 110), 30);
    // The box starts at y 70; the check stops at 65 to leave a few pixels of slack below it.
    EXPECT_EQ(bright(picture, 0, 0, 160, 65), 0);
}

TEST_F(UiDrawing, TheTextsDrawnAreListedWithTheirLayout) {
    text("Misi", {10, 70}, {140, 40}, "Cari kunci");
    UiText& hidden = text("Tersembunyi", {10, 10}, {140, 40}, "Jeda");
    hidden.color.a = 0;
    text("Kosong", {10, 10}, {140, 40}, "");
    // The picture is not needed here, but the frame has to be drawn for textsDrawn() to have
    // something to list.
    frame();
    const std::vector<LaidText> texts = renderer->textsDrawn();
    ASSERT_EQ(texts.size(), 1u) << "a faded or empty text is not drawn";
    EXPECT_EQ(texts[0].object, "Misi");
    EXPECT_EQ(texts[0].screen, (Rect2{{10, 70}, {140, 40}}));
    ASSERT_EQ(texts[0].lines.size(), 1u);
    EXPECT_EQ(texts[0].lines[0].text, "Cari kunci");
    ASSERT_FALSE(texts[0].lines[0].runs.empty());
    // One glyph for each of the ten characters, the space included, all in the first run.
    EXPECT_EQ(texts[0].lines[0].runs[0].glyphs.size(), std::string("Cari kunci").size());

    hidden.color.a = 1;  // shown again: listed again, after the first in drawing order
    frame();
    const std::vector<LaidText> again = renderer->textsDrawn();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].object, "Tersembunyi");
    EXPECT_EQ(again[1].lines[0].text, "Jeda");
}

// The box is the whole picture, so each alignment must put pixels in its own 40x40 corner and
// leave the far half in y empty. LowerRight means high x and low y.
TEST_F(UiDrawing, AlignmentPlacesTheTextInTheBox) {
    UiText& label = text("Label", {0, 0}, {160, 120}, "Ya");
    label.color = Color::red();
    label.alignment = TextAlign::LowerRight;
    Texture picture = frame();
    EXPECT_GT(bright(picture, 120, 0, 160, 40), 10);
    EXPECT_EQ(bright(picture, 0, 60, 160, 120), 0);
    label.alignment = TextAlign::UpperLeft;
    picture = frame();
    EXPECT_GT(bright(picture, 0, 80, 40, 120), 10);
    EXPECT_EQ(bright(picture, 80, 0, 160, 60), 0);
}

TEST_F(UiDrawing, UnchangedTextIsNotLaidOutAgain) {
    UiText& label = text("Label", {10, 10}, {140, 100}, "Bapak : Baiklah nak");
    frame();
    // The counter covers one frame, not the whole run: it reads 1 after the first layout and falls
    // back to 0 when the next frame reuses it.
    EXPECT_EQ(renderer->stats().textLayouts, 1);
    frame();
    EXPECT_EQ(renderer->stats().textLayouts, 0);
    label.color = {1, 0, 0, 0.5f};  // a fade tints the picture, it does not redo it
    frame();
    EXPECT_EQ(renderer->stats().textLayouts, 0);
    // The frame at alpha 0 does not draw the text, yet its layout must be kept, or fading back in
    // would lay it out again.
    label.color.a = 0;
    frame();
    label.color.a = 1;
    frame();
    EXPECT_EQ(renderer->stats().textLayouts, 0);
    label.maxVisibleCharacters = 5;  // the typewriter reveals more: laid out again
    frame();
    EXPECT_EQ(renderer->stats().textLayouts, 1);
    label.text = "Mirna : Terimakasih pak";
    frame();
    EXPECT_EQ(renderer->stats().textLayouts, 1);
}

TEST_F(UiDrawing, MissingFontFillsTheTextBoxWithMagentaOnce) {
    LogCapture log;
    // The length is given because the bytes start with a zero, where a plain C string would end: 4
    // bytes plus the 7 letters make 11.
    assetDir.write("fonts/rusak.ttf", std::string("\0\1\0\0garbage", 11));
    UiText& label = text("Label", {20, 20}, {60, 30}, "Halo");
    Result<Asset<Font>> font = world->assets().load<Font>("fonts/rusak.ttf");
    // Loading a damaged font still succeeds; the trouble shows only when the text is drawn.
    ASSERT_TRUE(font) << font.error();
    label.font = *font;
    const Texture picture = frame();
    // A second frame with the same broken font must not log a second message.
    frame();
    EXPECT_TRUE(near(picture.pixel(50, 35), Color::magenta()));
    EXPECT_EQ(log.count("rusak.ttf"), 1);
}

}  // namespace
}  // namespace samerti
