/*
 * Registers the text fields by name and works out which leading part of the string is drawn.
 */
#include "engine/ui/UiText.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Utf8.h"

namespace samerti {

void UiText::reflect(TypeBuilder<UiText>& t) {
    t.base<UiGraphic>()
        .field("text", &UiText::text)
        .field("fontSize", &UiText::fontSize)
        .field("font", &UiText::font)
        .field("alignment", &UiText::alignment)
        .field("wrap", &UiText::wrap)
        .method("SetText", &UiText::SetText);
}

std::string_view UiText::visibleText() const {
    if (maxVisibleCharacters < 0) return text;
    // The limit counts characters but substr counts bytes: a limit of 2 on "héy" gives 3 bytes, so
    // é stays whole.
    return std::string_view(text).substr(0, utf8::prefixBytes(text, size_t(maxVisibleCharacters)));
}

}  // namespace samerti
