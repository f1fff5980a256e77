#pragma once
// Texture: an image as the renderer samples it, 8-bit RGBA rows from the bottom row up (the
// order OpenGL reads them). Image files (PNG, JPEG, BMP, TGA) are read into one; screenshots are
// written from one as PNG.
//
//   data     Texture (width, height, pixels), pixel(x, y)
//   files    readImage, loadTexture (the asset loader for textures), writePng

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace samerti {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes: R, G, B, A; bottom row first

    // The RGBA of the pixel in column x and row y counted from the bottom (0 <= x < width,
    // 0 <= y < height).
    [[nodiscard]] std::array<std::uint8_t, 4> pixel(int x, int y) const;
};

// Reads an image of any colour type into 8-bit RGBA; a failure says why ("cannot be opened",
// "cannot be decoded (unknown image type)").
[[nodiscard]] Result<Texture> readImage(const std::filesystem::path& file);
// The asset loader for textures (Assets::Loader<Texture>).
[[nodiscard]] Result<std::shared_ptr<const Texture>> loadTexture(const std::filesystem::path& file);
// Writes the texture as an 8-bit RGBA PNG, top row first as image files are; a failure says why
// the file cannot be written.
[[nodiscard]] Result<void> writePng(const std::filesystem::path& file, const Texture& texture);

}  // namespace samerti
