#include "engine/ui/UiAssets.h"

#include <array>
#include <cstdio>
#include <fstream>

#include <stb_image.h>  // stbi_info: an image's size from its header

#include "engine/scene/Assets.h"

namespace samerti {

std::shared_ptr<const Sprite> loadSprite(const std::filesystem::path& file, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "cannot open the image";
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    const int ok = stbi_info_from_file(f, &width, &height, &channels);
    std::fclose(f);
    if (!ok || width <= 0 || height <= 0) {
        error = std::string("not an image this game reads (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    return std::make_shared<const Sprite>(Sprite{file, width, height});
}

std::shared_ptr<const Font> loadFont(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the font";
        return nullptr;
    }
    std::array<char, 4> tag{};
    in.read(tag.data(), tag.size());
    const std::string_view start(tag.data(), size_t(in.gcount()));
    using namespace std::string_view_literals;
    if (start != "\0\1\0\0"sv && start != "OTTO"sv && start != "true"sv && start != "ttcf"sv) {
        error = "not a TrueType or OpenType font";
        return nullptr;
    }
    return std::make_shared<const Font>(Font{file});
}

void setUiLoaders(Assets& assets) {
    assets.setLoader<Sprite>(loadSprite);
    assets.setLoader<Font>(loadFont);
}

}  // namespace samerti
