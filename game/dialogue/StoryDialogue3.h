#pragma once
// StoryDialogue3: the captive girl Sulis, once saved: her sister Laras is the kuntilanak, whose
// grave must be prayed at. 12 lines.

#include "game/dialogue/DialogueScript.h"

namespace samerti {

class StoryDialogue3 : public DialogueScript {
public:
    static void reflect(TypeBuilder<StoryDialogue3>& t);

protected:
    [[nodiscard]] const std::vector<std::string>& lines() const override;
};

}  // namespace samerti
