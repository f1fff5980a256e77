/*
 * Turns one JSON recognition result into a display line and hands it on within the same call. The
 * handler subscribed in onCreate rewrites the shown text first and then picks one receiver by the
 * name of the active scene. That order matters because a receiver may read the display instead of
 * being passed the text.
 */
#include "game/speech/VoskResultText.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/UiText.h"
#include "game/speech/RecognitionResult.h"
#include "game/speech/VoskSpeechToText.h"

namespace samerti {

void VoskResultText::reflect(TypeBuilder<VoskResultText>& t) {
    t.field("kontrolpengujian", &VoskResultText::kontrolpengujian)
        .field("playerhutan", &VoskResultText::playerhutan)
        .field("VoskSpeechToText", &VoskResultText::VoskSpeechToText)
        .field("ResultText", &VoskResultText::ResultText);
}

void VoskResultText::onCreate() {
    if (VoskSpeechToText)
        VoskSpeechToText->OnTranscriptionResult.subscribe(
            *this, [this](const std::string& json) { OnTranscriptionResult(json); });
}

std::string VoskResultText::text() const { return ResultText ? ResultText->text : shown_; }

void VoskResultText::OnTranscriptionResult(const std::string& json) {
    shown_.clear();
    if (ResultText) ResultText->text.clear();
    const RecognitionResult result(json);
    for (size_t i = 0; i < result.Phrases.size(); ++i) {
        // Phrases "a" and "b" become "a, b" plus the line break; a result without phrases leaves
        // just the line break, and that is still handed on.
        if (i) shown_ += ", ";
        shown_ += result.Phrases[i].Text;
    }
    shown_ += "\n";
    if (ResultText) ResultText->text = shown_;

    if (world().scenes().activeName() == "hutan") {
        if (!playerhutan) return;
        // The reference accepts any Component, so one that does not implement ForestRecitation
        // ends the call quietly here.
        auto* forest = dynamic_cast<ForestRecitation*>(playerhutan.get());
        if (!forest) return;
        switch (forest->recitationVerse()) {
        case 1: forest->hasilayat1(); break;
        case 2: forest->hasilayat2(); break;
        case 3: forest->hasilayat3(); break;
        default: break;
        }
        return;
    }
    if (!kontrolpengujian) return;
    const MethodInfo* hasil = kontrolpengujian->type().method("hasil");
    // The operation is found by name at run time, so its parameter list is checked before a string
    // is passed to it.
    if (!hasil || hasil->params.size() != 1 || hasil->params[0] != ValueKind::String) {
        Log::error("VoskResultText: " + kontrolpengujian->type().name() +
                   " has no operation hasil(string)");
        return;
    }
    const Value argument = text();
    hasil->call(*kontrolpengujian, std::span<const Value>(&argument, 1));
}

}  // namespace samerti
