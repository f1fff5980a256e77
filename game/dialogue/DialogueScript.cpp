/*
 * Feeds queued lines to a TextPrinter one at a time and reacts to its events. onStart subscribes,
 * fills the queue from the subclass's lines() and types the first line; after that button presses
 * move the conversation on through ShowScript.
 */
#include "game/dialogue/DialogueScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextPrinter.h"

namespace samerti {

void DialogueScript::onStart() {
    // Subscribing comes before ShowScript so that the events of the first line are heard too.
    if (linePrinter) {
        linePrinter->completed.add([this] { HandlePrintCompleted(); }, this);
        linePrinter->characterPrinted.add(
            [this](const std::string& c) { HandleCharacterPrinted(c); }, this);
    }
    for (const std::string& line : lines()) dialogueLines.push_back(line);
    ShowScript();
}

void DialogueScript::ShowScript() {
    if (dialogueLines.empty() || !linePrinter) return;
    // The text is moved out before pop_front destroys its queue entry.
    std::string line = std::move(dialogueLines.front());
    dialogueLines.pop_front();
    linePrinter->typeText(std::move(line), -1);
}

void DialogueScript::HandlePrintNextClicked() {
    // Completing a line takes nothing from the queue, so a line interrupted while typing needs two
    // presses: one to finish it, one to go on.
    if (linePrinter && linePrinter->isTyping()) {
        linePrinter->skip();
        return;
    }
    ShowScript();
}

void DialogueScript::HandlePrintNoSkipClicked() { ShowScript(); }

void DialogueScript::HandleCharacterPrinted(const std::string& printedCharacter) {
    if (printedCharacter == " " || printedCharacter == "\n") return;
    AudioSource* source = object().tryGet<AudioSource>();
    if (!source) {
        source = &object().add<AudioSource>();
        source->playOnAwake = false;
    }
    // The clip is assigned for each character, so a changed printSoundEffect is heard from the
    // next one.
    source->clip = printSoundEffect;
    source->play();
}

void DialogueScript::HandlePrintCompleted() { Log::info("TypeText Complete"); }

void DialogueScript::LogTag(const std::string& tag) { Log::info("Tag: " + tag); }

std::string DialogueScript::checkConfiguration() const {
    // Without a printer ShowScript returns silently, so the missing reference is reported here.
    return requireSet("linePrinter", bool(linePrinter));
}

void DialogueScript::reflect(TypeBuilder<DialogueScript>& t) {
    t.field("printSoundEffect", &DialogueScript::printSoundEffect)
        .field("linePrinter", &DialogueScript::linePrinter)
        .check(&DialogueScript::checkConfiguration)
        .method("ShowScript", &DialogueScript::ShowScript)
        .method("HandlePrintNextClicked", &DialogueScript::HandlePrintNextClicked)
        .method("HandlePrintNoSkipClicked", &DialogueScript::HandlePrintNoSkipClicked)
        .method("HandleCharacterPrinted", &DialogueScript::HandleCharacterPrinted)
        .method("HandlePrintCompleted", &DialogueScript::HandlePrintCompleted)
        .method("LogTag", &DialogueScript::LogTag);
}

}  // namespace samerti
