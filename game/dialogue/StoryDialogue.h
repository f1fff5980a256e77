#pragma once
// StoryDialogue: the man's first conversation, when the talk begins: where Mirna is, who took her,
// Sulis to rescue, the inner eye. 13 lines.

#include "game/dialogue/DialogueScript.h"

namespace samerti {

class StoryDialogue : public DialogueScript {
public:
    static void reflect(TypeBuilder<StoryDialogue>& t);

protected:
    [[nodiscard]] const std::vector<std::string>& lines() const override;
};

}  // namespace samerti
