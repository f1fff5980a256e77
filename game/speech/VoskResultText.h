#pragma once
// VoskResultText: shows each recognition result and hands it to the controller listening in the
// active scene. The phrases of a result are joined with ", " and a line break into ResultText;
// in the scene "hutan" the forest controller is told through hasilayat1/2/3 (chosen by its
// verse number), in every other scene the practice controller receives the text through its
// operation "hasil". A receiver that is not configured leaves the text only displayed.
//
// The receivers are component references set in the scene ({"object": "@id", "component":
// "scrpengujian"}); the practice controller is called through its registered operation "hasil"
// (one string), and the forest controller through the ForestRecitation interface below.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class UiText;
class VoskSpeechToText;
template <class T>
class TypeBuilder;

// What the forest controller offers the result router. Its hasilayat operations read the text
// from ResultText themselves, so the text is always set before they are called.
class ForestRecitation {
public:
    virtual ~ForestRecitation() = default;
    [[nodiscard]] virtual int recitationVerse() const = 0;  // its nomorayat
    virtual void hasilayat1() = 0;
    virtual void hasilayat2() = 0;
    virtual void hasilayat3() = 0;
};

class VoskResultText : public Component {
public:
    static void reflect(TypeBuilder<VoskResultText>& t);

    Ref<Component> kontrolpengujian;                  // receiver outside "hutan" (scrpengujian)
    Ref<Component> playerhutan;                       // receiver in "hutan" (the forest controller)
    Ref<samerti::VoskSpeechToText> VoskSpeechToText;  // whose results are shown
    Ref<UiText> ResultText;                           // the joined text; what receivers judge

    void onCreate() override;

    // The handler of OnTranscriptionResult, for one JSON result text.
    void OnTranscriptionResult(const std::string& json);
    // The text being shown (empty without a ResultText).
    [[nodiscard]] std::string text() const;

private:
    std::string shown_;  // the joined text, also when no ResultText is configured
};

}  // namespace samerti
