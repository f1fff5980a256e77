#pragma once
// UiText: a text in a rectangle. The text is UTF-8; the renderer shapes it (Arabic included),
// wraps it at the rectangle's width when wrap is set and places it by the alignment.
//
// maxVisibleCharacters lets the typewriter (TextPrinter) reveal a text without moving it: the
// whole text is laid out, and only its first maxVisibleCharacters code points are drawn.
//
// Texts do not catch pointers unless raycastTarget is set, so labels never block the look area.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scene/Assets.h"
#include "engine/ui/UiAssets.h"
#include "engine/ui/UiGraphic.h"

namespace samerti {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
constexpr auto enumEntries(TextAlign) {
    return std::array{std::pair{"upperLeft", TextAlign::UpperLeft},
                      std::pair{"upperCenter", TextAlign::UpperCenter},
                      std::pair{"upperRight", TextAlign::UpperRight},
                      std::pair{"middleLeft", TextAlign::MiddleLeft},
                      std::pair{"middleCenter", TextAlign::MiddleCenter},
                      std::pair{"middleRight", TextAlign::MiddleRight},
                      std::pair{"lowerLeft", TextAlign::LowerLeft},
                      std::pair{"lowerCenter", TextAlign::LowerCenter},
                      std::pair{"lowerRight", TextAlign::LowerRight}};
}

class UiText : public UiGraphic {
public:
    static void reflect(TypeBuilder<UiText>& t);

    UiText() { raycastTarget = false; }

    std::string text;
    float fontSize = 32;  // canvas units (line height), > 0
    Asset<Font> font;     // empty: the renderer's default font
    TextAlign alignment = TextAlign::UpperLeft;
    bool wrap = true;               // break lines at the rectangle's width
    int maxVisibleCharacters = -1;  // code points drawn; negative draws them all

    // The part of `text` that is drawn: all of it, or its first maxVisibleCharacters code points.
    // Valid while `text` is unchanged.
    [[nodiscard]] std::string_view visibleText() const;

    // Operation "SetText" for event lists.
    void SetText(const std::string& value) { text = value; }
};

}  // namespace samerti
