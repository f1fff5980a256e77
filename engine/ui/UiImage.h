#pragma once
// UiImage: a picture, or a plain coloured rectangle when it has no sprite.
//
// Filling (the loading bar): with a fill method other than None only the part fillAmount of the
// rectangle is drawn, from the fill origin (left or bottom for Start, right or top for End);
// filledRect and filledUv give the drawn part and the part of the sprite it shows. Hits are
// tested on the whole rectangle.

#include <array>
#include <utility>

#include "engine/math/Mathf.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Rect2.h"
#include "engine/ui/UiAssets.h"
#include "engine/ui/UiGraphic.h"

namespace samerti {

enum class FillMethod { None, Horizontal, Vertical };
constexpr auto enumEntries(FillMethod) {
    return std::array{std::pair{"none", FillMethod::None},
                      std::pair{"horizontal", FillMethod::Horizontal},
                      std::pair{"vertical", FillMethod::Vertical}};
}

enum class FillOrigin { Start, End };  // Start: left or bottom; End: right or top
constexpr auto enumEntries(FillOrigin) {
    return std::array{std::pair{"start", FillOrigin::Start}, std::pair{"end", FillOrigin::End}};
}

class UiImage : public UiGraphic {
public:
    static void reflect(TypeBuilder<UiImage>& t);

    Asset<Sprite> sprite;  // empty: a rectangle of `color`
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Start;

    // 0 to 1; values outside are clamped. Only drawn with a fill method other than None.
    [[nodiscard]] float fillAmount() const { return clamp01(fillAmount_); }
    void setFillAmount(float amount) { fillAmount_ = clamp01(amount); }

    // The part of `rect` (the element's screen rectangle) that is drawn.
    [[nodiscard]] Rect2 filledRect(Rect2 rect) const;
    // The part of the sprite shown there, in texture coordinates 0..1 (origin bottom-left).
    [[nodiscard]] Rect2 filledUv() const;

private:
    float fillAmount_ = 1;
};

}  // namespace samerti
