#pragma once
// DialogueScript: one conversation of the forest, typed one line at a time by the TextPrinter on
// its panel. StoryDialogue, StoryDialogue2 and StoryDialogue3 differ only in their lines.
//
// Before its first frame (the first time its panel is active) it listens to the printer, queues
// its lines and types the first one. The panel's advance control calls HandlePrintNextClicked:
// a press while a line is typing shows the whole line, a press after it types the next line, and
// presses after the last line do nothing. Each printed character other than a space or a line
// break restarts the typing sound on the panel's own AudioSource (one is added if it has none).
// Every typed or skipped line logs "TypeText Complete".

#include <deque>
#include <string>
#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AudioClip;
class TextPrinter;
template <class T>
class TypeBuilder;

class DialogueScript : public Component {
public:
    static void reflect(TypeBuilder<DialogueScript>& t);

    Asset<AudioClip> printSoundEffect;      // played for each printed character
    std::deque<std::string> dialogueLines;  // lines not yet shown (runtime: filled at start)
    Ref<TextPrinter> linePrinter;           // the printer on the panel

    // Types the next queued line at the printer's default speed; nothing once the queue is empty.
    void ShowScript();
    // The advance control: completes the line being typed, otherwise types the next one.
    void HandlePrintNextClicked();
    // Types the next line at once, replacing one being typed.
    void HandlePrintNoSkipClicked();
    // The printer's character-printed event: the typing sound, except for spaces and line breaks.
    void HandleCharacterPrinted(const std::string& printedCharacter);
    // The printer's print-completed event.
    void HandlePrintCompleted();
    // Logs "Tag: " and the text of a rich-text tag of the printer.
    void LogTag(const std::string& tag);

    void onStart() override;

protected:
    // The conversation, in the order it is told.
    [[nodiscard]] virtual const std::vector<std::string>& lines() const = 0;

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
