#pragma once
// StoryDialogue2: the man's second conversation, after the inner eye is opened: the kuntilanak will
// see her, the Quran. 7 lines.

#include "game/dialogue/DialogueScript.h"

namespace samerti {

class StoryDialogue2 : public DialogueScript {
public:
    static void reflect(TypeBuilder<StoryDialogue2>& t);

protected:
    [[nodiscard]] const std::vector<std::string>& lines() const override;
};

}  // namespace samerti
