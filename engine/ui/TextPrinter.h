#pragma once
// TextPrinter: the typewriter. It types a text into a UiText one character (code point) at a
// time, the conversations' lines for instance.
//
//     printer.typeText("Bapak : Kamu sekarang berada di alam samerti.");
//
// typeText stops any typing in progress (without completing it) and shows the first character
// at once; after each character it waits that character's delay, then shows the next. The delay
// is secondsPerCharacter (0.02 s unless configured), eight times as long after '.', ',', '!'
// and '?'. After each character shown the character-printed event is raised with that character
// as a string of its own (its UTF-8 bytes); once the last character's delay has passed, the
// completed event. So "Ya." completes 0.02 + 0.02 + 0.16 s after it was given. A frame longer
// than a delay shows every character that fell due in it, in order, so the pace does not depend
// on the frame rate.
//
// The waits count game time: a time scale of 0 holds the typing, and so does the printer's
// object being inactive. Typing begins counting with the frame after the one it was given in.
//
// skip() shows the whole text at once and raises the completed event; it does nothing when
// nothing is being typed. isTyping() is true from typeText until the completed event.
//
// Events: the scene's event lists onCharacterPrinted and onCompleted, and the C++ listeners
// characterPrinted and completed, raised right after them. A listener may call typeText or
// skip; typing then goes on with the new state.

#include <string>
#include <string_view>

#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/UiText.h"

namespace samerti {

class TextPrinter : public Component {
public:
    static void reflect(TypeBuilder<TextPrinter>& t);

    static constexpr float kDefaultSecondsPerCharacter = 0.02f;
    static constexpr float kPunctuationFactor = 8;  // '.', ',', '!', '?' wait this many times
    // A character is due once the clock is within this many seconds of its time: the clock
    // sums float frame lengths, and 8 frames of 0.02 s must reach a delay of 0.16 s.
    static constexpr double kTimeTolerance = 1e-6;

    Ref<UiText> target;  // empty: the UiText on the printer's own object, taken at creation
    float secondsPerCharacter = kDefaultSecondsPerCharacter;  // > 0; otherwise the default
    EventList onCharacterPrinted;
    EventList onCompleted;
    Listeners<const std::string&> characterPrinted;
    Listeners<> completed;

    // Types `text`; `secondsPerCharacter` <= 0 (the conversations pass -1) uses the configured
    // delay.
    void typeText(std::string text, float secondsPerCharacter = -1);
    void skip();
    [[nodiscard]] bool isTyping() const { return typing_; }
    // The text being typed or last typed.
    [[nodiscard]] const std::string& text() const { return text_; }
    // Characters shown so far.
    [[nodiscard]] int shownCharacters() const { return shown_; }

    // Operation "TypeText" (text) for event lists, at the printer's own pace ("Skip" is skip).
    void TypeText(const std::string& value) { typeText(value); }

    void onCreate() override;
    void onFrame() override;

private:
    // Shows the next character and raises its event; false if the typing changed meanwhile.
    bool showNext();
    void complete();
    [[nodiscard]] float delayAfter(std::string_view character) const;

    std::string text_;
    size_t nextByte_ = 0;  // where the next character starts
    int shown_ = 0;
    double clock_ = 0;    // game seconds of typing so far
    double nextDue_ = 0;  // when the next character (or the completion) is due
    float delay_ = kDefaultSecondsPerCharacter;
    long long startFrame_ = -1;
    unsigned session_ = 0;  // changes with every typeText, skip and completion
    bool typing_ = false;
};

}  // namespace samerti
