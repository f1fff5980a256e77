/*
 * Checks image and font files cheaply and wraps their paths in shared, immutable assets. Each
 * loader reads only the start of its file and returns either the asset or a reason for failure;
 * setUiLoaders installs both.
 */
#include "engine/ui/UiAssets.h"

#include <array>
#include <cstdio>
#include <fstream>

#include <stb_image.h>  // stbi_info: an image's size from its header

#include "engine/scene/Assets.h"

namespace samerti {

Result<std::shared_ptr<const Sprite>> loadSprite(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return fail("cannot open the image");
    int width = 0, height = 0, channels = 0;
    const int read = stbi_info_from_file(f, &width, &height, &channels);
    std::fclose(f);
    if (!read || width <= 0 || height <= 0)
        return fail(std::string("not an image this game reads (") + stbi_failure_reason() + ")");
    return std::make_shared<const Sprite>(Sprite{file, width, height});
}

Result<std::shared_ptr<const Font>> loadFont(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open the font");
    std::array<char, 4> tag{};
    in.read(tag.data(), tag.size());
    // A file shorter than four bytes gives a shorter view, which matches none of the tags.
    const std::string_view start(tag.data(), size_t(in.gcount()));
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes; as a plain C string the first tag would be empty and
    // match an empty file.
    if (start != "\0\1\0\0"sv && start != "OTTO"sv && start != "true"sv && start != "ttcf"sv)
        return fail("not a TrueType or OpenType font");
    return std::make_shared<const Font>(Font{file});
}

void setUiLoaders(Assets& assets) {
    assets.setLoader<Sprite>(loadSprite);
    assets.setLoader<Font>(loadFont);
}

}  // namespace samerti
