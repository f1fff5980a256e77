/*
 * Registers the common dialogue base and then the three conversations that name it as their base,
 * each under its own class name.
 */
#include "game/dialogue/Register.h"

#include "engine/scene/Reflect.h"
#include "game/dialogue/DialogueScript.h"
#include "game/dialogue/StoryDialogue.h"
#include "game/dialogue/StoryDialogue2.h"
#include "game/dialogue/StoryDialogue3.h"

namespace samerti {

void registerDialogueTypes() {
    Types::add<DialogueScript>("DialogueScript");
    Types::add<StoryDialogue>("StoryDialogue");
    Types::add<StoryDialogue2>("StoryDialogue2");
    Types::add<StoryDialogue3>("StoryDialogue3");
}

}  // namespace samerti
