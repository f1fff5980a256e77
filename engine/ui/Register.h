#pragma once
// Registers the UI's component types with their fields and operations, for scene files and
// event lists: Canvas, UiRect, UiImage, UiText, PointerEvents, UiButton, UiSlider, TextPrinter
// and JoystickWidget. Idempotent; the host calls it once at start-up, tests in their fixture.
//
// Operations by name: UiImage SetEnabled(bool), SetFillAmount(float); UiText SetEnabled(bool),
// SetText(string); UiButton SetInteractable(bool); UiSlider SetValue(float);
// TextPrinter TypeText(string), Skip(). Objects offer SetActive(bool) themselves.

namespace samerti {

void registerUiTypes();

}  // namespace samerti
