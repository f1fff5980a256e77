/*
 * Binds each UI component class to the name the reflection registry knows it by, one add call per
 * type. The names are string literals separate from the C++ identifiers, so renaming a class here
 * leaves its registered name unchanged.
 */
#include "engine/ui/Register.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/TextPrinter.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

namespace samerti {

void registerUiTypes() {
    Types::add<Canvas>("Canvas");
    Types::add<UiRect>("UiRect");
    Types::add<UiImage>("UiImage");
    Types::add<UiText>("UiText");
    Types::add<PointerEvents>("PointerEvents");
    Types::add<UiButton>("UiButton");
    Types::add<UiSlider>("UiSlider");
    Types::add<TextPrinter>("TextPrinter");
    Types::add<JoystickWidget>("JoystickWidget");
}

}  // namespace samerti
