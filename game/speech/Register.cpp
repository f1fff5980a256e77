/*
 * Binds the speech component classes to the names they are looked up by; each name is spelled
 * exactly like its class.
 */
#include "game/speech/Register.h"

#include "engine/scene/Reflect.h"
#include "game/speech/VoiceProcessor.h"
#include "game/speech/VoskResultText.h"
#include "game/speech/VoskSpeechToText.h"
#include "game/speech/scrpengujian.h"

namespace samerti {

void registerSpeechTypes() {
    Types::add<VoiceProcessor>("VoiceProcessor");
    Types::add<VoskSpeechToText>("VoskSpeechToText");
    Types::add<VoskResultText>("VoskResultText");
    Types::add<scrpengujian>("scrpengujian");
}

}  // namespace samerti
