/*
 * Types a text by raising the target's visible-character limit while a game-time clock passes
 * successive due times. typeText resets the state and shows the first character, onFrame shows
 * those that have fallen due, and complete ends the run. Listeners may restart or skip typing in
 * mid-call, so the session number tells the interrupted code to stop.
 */
#include "engine/ui/TextPrinter.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/Utf8.h"

namespace samerti {

void TextPrinter::reflect(TypeBuilder<TextPrinter>& t) {
    t.field("target", &TextPrinter::target)
        .field("secondsPerCharacter", &TextPrinter::secondsPerCharacter)
        .field("onCharacterPrinted", &TextPrinter::onCharacterPrinted)
        .field("onCompleted", &TextPrinter::onCompleted)
        .method("TypeText", &TextPrinter::TypeText)
        .method("Skip", &TextPrinter::skip);
}

void TextPrinter::onCreate() {
    if (!target) target = object().tryGet<UiText>();
}

void TextPrinter::typeText(std::string text, float seconds) {
    ++session_;
    text_ = std::move(text);
    nextByte_ = 0;
    shown_ = 0;
    clock_ = 0;
    nextDue_ = 0;
    delay_ = seconds > 0               ? seconds
             : secondsPerCharacter > 0 ? secondsPerCharacter
                                       : kDefaultSecondsPerCharacter;
    // The current frame's delta is time from before the text arrived, so onFrame ignores this
    // frame.
    startFrame_ = world().time().frameCount();
    typing_ = true;
    if (UiText* t = target.get()) {
        t->text = text_;
        t->maxVisibleCharacters = 0;
    }
    if (text_.empty()) complete();
    else showNext();
}

float TextPrinter::delayAfter(std::string_view c) const {
    const bool pause = c == "." || c == "," || c == "!" || c == "?";
    return pause ? delay_ * kPunctuationFactor : delay_;
}

bool TextPrinter::showNext() {
    const unsigned session = session_;
    const size_t length = utf8::characterLength(text_, nextByte_);
    std::string character = text_.substr(nextByte_, length);
    nextByte_ += length;
    ++shown_;
    // Added to the previous due time, not to the clock, so a late frame causes no drift: "Ya." at
    // 0.02 s falls due at 0.02, 0.04 and 0.20.
    nextDue_ += delayAfter(character);
    if (UiText* t = target.get()) t->maxVisibleCharacters = shown_;
    onCharacterPrinted.invoke();
    if (session != session_) return false;
    characterPrinted.raise(character);
    return session == session_;
}

void TextPrinter::complete() {
    // Changed before any listener runs, so a showNext further up the stack returns false and
    // onFrame leaves its loop.
    ++session_;
    typing_ = false;
    nextByte_ = text_.size();
    shown_ = int(utf8::length(text_));
    if (UiText* t = target.get()) t->maxVisibleCharacters = -1;
    const unsigned session = session_;
    onCompleted.invoke();
    if (session == session_) completed.raise();
}

void TextPrinter::skip() {
    if (typing_) complete();
}

void TextPrinter::onFrame() {
    if (!typing_ || world().time().frameCount() == startFrame_) return;
    clock_ += world().time().deltaTime();
    while (typing_ && clock_ + kTimeTolerance >= nextDue_) {
        if (nextByte_ >= text_.size()) {
            complete();
            return;
        }
        if (!showNext()) return;
    }
}

}  // namespace samerti
