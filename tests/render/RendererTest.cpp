/*
 * Draws small worlds into a real window and checks single pixels and the renderer's counters. The
 * fixture builds the window, world and renderer; a test then sets the light, adds a camera and
 * meshes, and calls frame(), which runs one world step and reads the picture back before the swap.
 * Scene tests reach the same renderer through JSON files in the temporary asset folder. The last
 * test stands apart from the fixture and builds renderers itself, to see how a refused shader is
 * reported.
 */
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "tests/render/RenderFixture.h"

namespace samerti {
namespace {

// The middle pixel, (80, 60), where a camera looking along +Z sees whatever lies straight ahead of
// it.
constexpr int kCx = RenderTest::kWidth / 2;
constexpr int kCy = RenderTest::kHeight / 2;

class WorldPictures : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function, and can
        // leave the renderer pointer null. Going on would dereference it.
        if (IsSkipped() || HasFatalFailure()) return;
        // Flat light everywhere, so colours come out as given.
        renderer->setSettings({.ambient = Color::white()});
    }
};

TEST_F(WorldPictures, KnownObjectWhereTheCameraLooksOverTheClearColour) {
    camera();
    mesh("Red", {0, 0, 4}, Color::red());
    const Texture picture = frame();
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    EXPECT_TRUE(near(picture.pixel(kCx, kCy), Color::red())) << int(picture.pixel(kCx, kCy)[0]);
    EXPECT_TRUE(near(picture.pixel(2, 2), {0.1f, 0.1f, 0.1f, 1}));
    EXPECT_TRUE(near(picture.pixel(kWidth - 3, kHeight - 3), {0.1f, 0.1f, 0.1f, 1}));
    // The clear colour covers the corners, so the one mesh counted is the box in the middle.
    EXPECT_EQ(renderer->stats().meshesDrawn, 1);
}

TEST_F(WorldPictures, ScreenAxesFollowTheEngineFrame) {
    // X is right and Y is up on screen, for a camera looking along +Z.
    camera();
    mesh("Right", {1.2f, 0, 4}, Color::green());
    mesh("Up", {0, 0.9f, 4}, Color::blue());
    const Texture picture = frame();
    // Rows count upwards in the picture read back: the box at positive Y shows at kCy + 30, not
    // below the middle.
    EXPECT_TRUE(near(picture.pixel(kCx + 40, kCy), Color::green()));
    EXPECT_TRUE(near(picture.pixel(kCx, kCy + 30), Color::blue()));
    // The mirrored pixel must stay empty, which catches a flipped X axis.
    EXPECT_FALSE(near(picture.pixel(kCx - 40, kCy), Color::green()));
}

TEST_F(WorldPictures, HeldItemIsDrawnOverTheWorldByTheItemCamera) {
    constexpr int kItemLayer = 8;
    Camera& main = camera();
    // Masks hold one bit per layer. Layer 8 is bit 256, so this camera sees every layer but that
    // one, and the item camera below sees only that one.
    main.cullingMask = ~(1 << kItemLayer);
    // As a child with no offset of its own, the item camera looks from the same place and in the
    // same direction as the main one.
    SceneObject& itemCamera = world->create("ItemCamera", &main.transform());
    Camera& item = itemCamera.add<Camera>();
    item.depth = 1;
    // Keeps the colours the main camera drew but drops their depth. The wall's front is at 0.95
    // and the item's at 1.5, so with the old depth kept the item would lose to the wall.
    item.clear = CameraClear::Depth;
    item.cullingMask = 1 << kItemLayer;
    // The wall stands between the eye and the item; the item must still show.
    MeshRenderer& wall = mesh("Wall", {0, 0, 1}, Color::blue());
    wall.transform().setLocalScale({10, 10, 0.1f});
    MeshRenderer& held = mesh("Item", {0, 0, 2}, Color::green());
    held.object().setLayer(kItemLayer);
    const Texture picture = frame();
    EXPECT_TRUE(near(picture.pixel(kCx, kCy), Color::green()));
    // A corner still showing the wall proves that the second camera did not wipe the picture.
    EXPECT_TRUE(near(picture.pixel(5, 5), Color::blue()));

    // Dropped back onto the world layer it hides behind the wall again.
    held.object().setLayer(0);
    EXPECT_TRUE(near(frame().pixel(kCx, kCy), Color::blue()));
}

TEST_F(WorldPictures, TransparentObjectBlendsOnceOverWhatIsBehind) {
    // The wall cuts through the glass box: only the box's near face lies in front of it, and
    // only that face may blend (its far face hides behind the wall).
    camera();
    mesh("Wall", {0, 0, 3}, Color::red()).transform().setLocalScale({10, 10, 0.1f});
    // The near face at 2.5 is in front of the wall, the far face at 3.5 behind it. One blend at
    // half alpha gives red 127 and blue 127; a second would leave red near 63, outside the
    // tolerance of 30.
    mesh("Glass", {0, 0, 3}, {0, 0, 1, 0.5f});
    const auto p = frame().pixel(kCx, kCy);
    EXPECT_TRUE(near(p, {0.5f, 0, 0.5f, 1}, 30)) << int(p[0]) << " " << int(p[2]);
}

TEST_F(WorldPictures, OneInstancedCallPerMeshAndTexture) {
    // Set far back so that all the shapes fit in the view; a culled one would lower the count of
    // 70.
    camera({0, 0, -20});
    for (int i = 0; i < 50; ++i)
        mesh("Box", {float(i % 10) - 5, float(i / 10) - 2, 5}, Color::white());
    for (int i = 0; i < 20; ++i) mesh("Ball", {float(i % 10) - 5, 4, 5}, Color::red(), "sphere");
    frame();
    EXPECT_EQ(renderer->stats().meshesDrawn, 70);
    // One call for the fifty boxes and one for the twenty spheres, as neither group has a texture.
    EXPECT_EQ(renderer->stats().drawCalls, 2);
}

TEST_F(WorldPictures, ObjectsOutsideTheViewAreCulled) {
    camera();
    mesh("Ahead", {0, 0, 5}, Color::white());
    mesh("Behind", {0, 0, -5}, Color::white());
    frame();
    EXPECT_EQ(renderer->stats().meshesDrawn, 1);
    EXPECT_EQ(renderer->stats().meshesCulled, 1);
}

TEST_F(WorldPictures, MissingMeshAndTextureShowMagentaAndAreNamedOnce) {
    // Must exist before the frames are drawn, since that is when the missing names are reported.
    LogCapture log;
    camera();
    mesh("Typo", {-1, 0, 4}, Color::white(), "bxo");
    MeshRenderer& textured = mesh("NoTexture", {1, 0, 4}, Color::white());
    textured.texture = "textures/tidak-ada.png";
    Texture picture = frame();
    // A second frame meets the same missing names again, so a count of one shows that the report
    // is not repeated.
    frame();
    EXPECT_TRUE(near(picture.pixel(kCx - 32, kCy), Color::magenta()));
    EXPECT_TRUE(near(picture.pixel(kCx + 32, kCy), Color::magenta()));
    EXPECT_EQ(log.count("'bxo'"), 1);
    EXPECT_EQ(log.count("textures/tidak-ada.png"), 1);
}

TEST_F(WorldPictures, TextureFromAPngFile) {
    std::filesystem::create_directories(assetDir / "textures");
    // Both pixels are the same green, so the result does not depend on where or how the texture is
    // sampled.
    Texture checker{2, 1, {0, 255, 0, 255, 0, 255, 0, 255}};
    const Result<void> written = writePng(assetDir / "textures/hijau.png", checker);
    ASSERT_TRUE(written) << written.error();
    camera();
    mesh("Green", {0, 0, 3}, Color::white()).texture = "textures/hijau.png";
    EXPECT_TRUE(near(frame().pixel(kCx, kCy), Color::green()));
}

// Takes the base SetUp as it is, so each test here sets its own ambient light.
class Lighting : public RenderTest {};

TEST_F(Lighting, SpotLightOnTheCameraLightsOnlyItsCone) {
    renderer->setSettings({.ambient = Color::black()});
    Camera& eye = camera();
    // Placed on the camera's own object, the light shares its position and direction, so the cone
    // falls on the middle of the picture.
    Light& torch = eye.object().add<Light>();
    torch.kind = LightKind::Spot;
    torch.range = 20;
    torch.spotAngle = 20;
    torch.intensity = 2;
    mesh("Wall", {0, 0, 5}, Color::white()).transform().setLocalScale({20, 20, 0.1f});
    const Texture picture = frame();
    EXPECT_GT(picture.pixel(kCx, kCy)[0], 150);
    // With black ambient light, a corner outside the cone has nothing to brighten it.
    EXPECT_LT(picture.pixel(5, 5)[0], 10);
    EXPECT_EQ(renderer->stats().lights, 1);
}

TEST_F(Lighting, PointLightFadesToNothingAtItsRange) {
    renderer->setSettings({.ambient = Color::black()});
    camera();
    mesh("Wall", {0, 0, 5}, Color::white()).transform().setLocalScale({20, 20, 0.1f});
    SceneObject& lamp = world->create("Lamp");
    lamp.transform().setPosition({0, 0, 3});
    Light& light = lamp.add<Light>();
    light.color = Color::red();
    light.range = 4;
    const Texture near_ = frame();
    EXPECT_GT(near_.pixel(kCx, kCy)[0], 100);
    EXPECT_LT(near_.pixel(kCx, kCy)[1], 10);
    // The range is changed between frames without touching the renderer, so this also shows that
    // the light is read anew for the next picture.
    light.range = 1.5f;  // the wall is 2 units away
    EXPECT_LT(frame().pixel(kCx, kCy)[0], 5);
}

TEST_F(Lighting, FogTurnsFarObjectsIntoTheFogColour) {
    renderer->setSettings({.ambient = Color::white(),
                           .fog = true,
                           .fogColor = Color::blue(),
                           .fogStart = 2,
                           .fogEnd = 10});
    camera();
    // This box ends at a depth of 1.75, before the fog starts at 2, and must stay white. The far
    // one begins at 19.5, past the end at 10, and must be fully blue.
    mesh("Near", {-1, 0, 1.5f}, Color::white()).transform().setLocalScale({0.5f, 0.5f, 0.5f});
    mesh("Far", {4, 0, 20}, Color::white()).transform().setLocalScale({6, 6, 1});
    const Texture picture = frame();
    EXPECT_TRUE(near(picture.pixel(kCx + 30, kCy), Color::blue()));
    const auto closeBy = picture.pixel(kCx - 55, kCy);
    EXPECT_TRUE(near(closeBy, Color::white())) << int(closeBy[0]) << " " << int(closeBy[2]);
}

class SceneRender : public RenderTest {
protected:
    // The name given here is the one loadNow takes: "gelap" is stored as scenes/gelap.json in the
    // asset folder.
    void writeScene(const std::string& name, const std::string& json) {
        assetDir.write("scenes/" + name + ".json", json);
    }
};

TEST_F(SceneRender, RenderSectionAndComponentsComeFromTheSceneFile) {
    // Fog is on but starts at 30, far behind the pillar at 4, so the yellow comes through
    // unchanged under white ambient light.
    writeScene("gelap", R"({
      "render": {"ambient": "#ffffff", "fog": true, "fogColor": [0, 0, 0], "fogStart": 30, "fogEnd": 60},
      "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "clearColor": "#000000", "fieldOfView": 50}]},
        {"name": "Pillar", "position": [0, 0, 4],
         "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": "#ffff00"}]}
      ]})");
    ASSERT_TRUE(world->scenes().loadNow("gelap"));
    EXPECT_TRUE(renderer->settings().fog);
    EXPECT_FLOAT_EQ(renderer->settings().fogEnd, 60);
    EXPECT_TRUE(near(frame().pixel(kCx, kCy), Color::yellow()));
}

TEST_F(SceneRender, BadRenderSectionStopsTheLoadWithAMessage) {
    LogCapture log;
    // The misspelt key is refused as unknown rather than ignored, and the error in the log has to
    // name it.
    writeScene("salah", R"({"render": {"fogStrat": 3}, "objects": []})");
    EXPECT_FALSE(world->scenes().loadNow("salah"));
    EXPECT_TRUE(log.contains("fogStrat", LogLevel::Error));
}

TEST_F(SceneRender, ScreenshotWritesThePngOfTheFrameJustDrawn) {
    camera({0, 0, 0}, Color::black());
    mesh("Red", {0, 0, 4}, Color::red());
    renderer->setSettings({.ambient = Color::white()});
    // The steps are spelled out because frame() ends with a swap, after which the back buffer's
    // contents are not defined.
    window->pumpEvents(*input);
    world->runFrame(1.0f / 60);
    const auto file = assetDir / "layar.png";
    ASSERT_TRUE(renderer->screenshot(file));
    const Result<Texture> read = readImage(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->width, kWidth);
    EXPECT_TRUE(near(read->pixel(kCx, kCy), Color::red()));
    EXPECT_TRUE(near(read->pixel(1, 1), Color::black()));
    // The folder in the path does not exist, so the write fails and is reported by the return
    // value.
    EXPECT_FALSE(renderer->screenshot(assetDir / "no-such-folder" / "x.png"));
}

// A driver that refuses a shader ends in a message naming it, never in a crash, and leaves no
// renderer behind for the frame loop to call.
TEST(RendererBuild, AShaderTheDriverRefusesIsAFailureNamingIt) {
    std::unique_ptr<Window> window = openTestWindow(RenderTest::kWidth, RenderTest::kHeight);
    if (!window) return;
    const char* broken = "#version 330 core\nvoid main() { this is not a shader; }\n";
    // Each set starts from the working shaders and breaks just one, so the message can be tied to
    // that shader.
    RendererShaders mesh = RendererShaders::standard();
    mesh.meshFragment = broken;
    RendererShaders ui = RendererShaders::standard();
    ui.uiVertex = broken;
    const struct {
        RendererShaders shaders;
        const char* message;
    } cases[] = {{mesh, "renderer: mesh shader: "}, {ui, "renderer: UI shader: "}};
    for (const auto& c : cases) {
        // A new world for each case, so nothing registered in one round can satisfy or upset the
        // next.
        World world;
        const Result<Renderer*> made = Renderer::addTo(world, *window, c.shaders);
        ASSERT_FALSE(made) << c.message;
        // Searching backwards from position 0 matches only at the start. What follows the prefix
        // is left open, as compiler messages differ between drivers.
        EXPECT_EQ(made.error().rfind(c.message, 0), 0u) << made.error();
        EXPECT_EQ(world.tryService<Renderer>(), nullptr);
    }
    // The same window must still accept the standard shaders after two refused builds.
    World world;
    EXPECT_TRUE(Renderer::addTo(world, *window));
}

}  // namespace
}  // namespace samerti
