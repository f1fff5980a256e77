// Sprites and fonts as scenes name them.

#include <string>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/UiText.h"

namespace samerti::test {
namespace {

// The start of a PNG file: signature and header chunk (what the loader reads).
std::string pngHeader(unsigned width, unsigned height) {
    // The length is given because a plain literal would end at its first zero byte; the chunks
    // below contain such bytes.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    // Both sizes go in highest byte first: 256 becomes 00 00 01 00 and 32 becomes 00 00 00 20.
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xFF);
    bytes += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
    bytes += std::string(4, '\0');              // checksum
    return bytes;
}

using UiAssetFiles = UiFixture;

TEST_F(UiAssetFiles, ScenesNameSpritesAndFonts) {
    assets.write("textures/bar.png", pngHeader(256, 32));
    // The explicit 4 keeps the leading and trailing zero bytes, making a file of 64 bytes.
    assets.write("fonts/label.ttf", std::string("\0\1\0\0", 4) + std::string(60, '\0'));
    assets.write("scenes/loading.json", R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Bar", "components": [
                {"type": "UiImage", "sprite": "textures/bar.png", "fillMethod": "horizontal",
                 "fillAmount": 0.25}]},
            {"name": "Label", "components": [
                {"type": "UiText", "text": "Memuat", "font": "fonts/label.ttf"}]}]}]})");
    ASSERT_TRUE(world.scenes().loadNow("loading"));
    const UiImage& bar = world.find("Bar")->get<UiImage>();
    ASSERT_TRUE(bar.sprite);
    EXPECT_EQ(bar.sprite->width, 256);
    EXPECT_EQ(bar.sprite->height, 32);
    // A quarter of 400 units is 100; the height and the starting edge stay.
    EXPECT_EQ(bar.filledRect({{0, 0}, {400, 20}}), (Rect2{{0, 0}, {100, 20}}));
    // The picture is cut by the same fraction, so the bar is cropped instead of squeezed.
    EXPECT_EQ(bar.filledUv(), (Rect2{{0, 0}, {0.25f, 1}}));
    EXPECT_TRUE(world.find("Label")->get<UiText>().font);
}

TEST_F(UiAssetFiles, ABadPictureOrFontStopsTheSceneWithItsName) {
    assets.write("textures/broken.png", "not an image");
    assets.write("fonts/broken.ttf", "<html>");
    // Each first string closes the "type" value and opens the next key, so the spliced JSON reads
    // "type": "UiImage", "sprite": "textures/broken.png".
    for (const auto& [field, path] : {std::pair{"UiImage\", \"sprite", "textures/broken.png"},
                                      std::pair{"UiText\", \"font", "fonts/broken.ttf"},
                                      std::pair{"UiImage\", \"sprite", "textures/missing.png"}}) {
        assets.write("scenes/bad.json", std::string(R"({"objects": [{"name": "Thing",
            "components": [{"type": ")") + field +
                                            R"(": ")" + path + R"("}]}]})");
        // A new capture per round, so an error logged for an earlier path cannot satisfy the check
        // for this one.
        LogCapture log;
        EXPECT_FALSE(world.scenes().loadNow("bad")) << path;
        EXPECT_TRUE(log.contains(path, LogLevel::Error)) << path;
    }
}

TEST(UiImageFill, FillsFromEitherEnd) {
    UiImage image;
    // Amounts above 1 are clamped to 1.
    image.setFillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1);
    image.setFillAmount(0.5f);
    image.fillMethod = FillMethod::Vertical;
    // Filling from the end keeps the upper half: 20 of 40 units, starting at y = 10 + 20 = 30.
    image.fillOrigin = FillOrigin::End;
    EXPECT_EQ(image.filledRect({{10, 10}, {100, 40}}), (Rect2{{10, 30}, {100, 20}}));
    // Without a fill method the amount, still 0.5, is ignored.
    image.fillMethod = FillMethod::None;
    EXPECT_EQ(image.filledRect({{10, 10}, {100, 40}}), (Rect2{{10, 10}, {100, 40}}));
}

}  // namespace
}  // namespace samerti::test
