#pragma once
// The asset types of the UI: pictures (Sprite) and fonts (Font). The UI keeps only what layout
// and hit tests need; the renderer reads the pixels and glyphs from the file itself.
//
// A sprite is an image file in the asset folder ("textures/hutan.png"; PNG, JPEG, BMP, TGA),
// a font a TrueType or OpenType file ("fonts/DejaVuSans.ttf"). The Ui service sets both loaders
// on the world's assets; a file that cannot be read, or is not an image or a font, fails with a
// message naming the file and the reason, and a scene that names it fails to load with it.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/math/Vec.h"

namespace samerti {

class Assets;

struct Sprite {
    std::filesystem::path file;  // the image file itself
    int width = 0;               // pixels, > 0
    int height = 0;              // pixels, > 0

    [[nodiscard]] Vec2 size() const { return {float(width), float(height)}; }
};

struct Font {
    std::filesystem::path file;  // the font file itself
};

// Reads an image's header (not its pixels), or says why it cannot.
[[nodiscard]] Result<std::shared_ptr<const Sprite>> loadSprite(const std::filesystem::path& file);
// Checks that the file starts like a TrueType, OpenType or collection font.
[[nodiscard]] Result<std::shared_ptr<const Font>> loadFont(const std::filesystem::path& file);

// Sets both loaders on `assets` (done by the Ui service's constructor).
void setUiLoaders(Assets& assets);

}  // namespace samerti
