#pragma once
// scrpengujian: the recitation practice screen ("pengujian"). Three phrases are asked for in
// turn; each counts as said when the recogniser's text holds the phrase's expected text
// (`hasiltext`, compared in lower case). The first phrase of a run must be said within 60
// seconds of game time, or the run fails and can be repeated; the later ones may take as long as
// the player needs. Each recognised phrase is confirmed for 3 seconds before the next is asked
// for; after the third the completion panel is shown.
//
//   mulai      begins a run (bound to the start and repeat controls)
//   hasil      judges one recognised text (the result router calls it)
//   next       the next phrase, or completion (called by name 3 s after a recognised phrase)
//   gagal      the run failed: time ran out
//   kembali    back to the main menu, behind an interstitial advert when the advert service is
//              there (rrkembali is the return itself)
//
// Results that arrive once the third phrase has been recognised are ignored. While the driver
// cannot listen (no microphone connected, or the recogniser could not be started) the prompt
// line says so instead of "Ucapkan", and the phrase stays on screen.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class UiText;
class VoskSpeechToText;
template <class T>
class TypeBuilder;

class scrpengujian : public Component {
public:
    static void reflect(TypeBuilder<scrpengujian>& t);

    static constexpr int kPhrases = 3;
    static constexpr float kFirstPhraseSeconds = 60;
    static constexpr float kConfirmSeconds = 3;
    // The prompt line while the driver cannot listen.
    static constexpr const char* kNoMicrophone =
        "Mikrofon tidak ditemukan. Sambungkan mikrofon untuk berlatih.";
    static constexpr const char* kUnavailable =
        "Pembacaan tidak tersedia: pengenal suara tidak dapat dimulai.";

    float hitungmundur = 0;              // seconds left for the first phrase
    bool mulaihitung = false;            // the countdown runs
    Ref<UiText> txtsekarang;             // "Ucapkan", then "Sekarang Ucapkan"
    Ref<UiText> txtucap;                 // the phrase to say
    Ref<UiText> txthasil;                // the phrase just recognised, else empty
    int nomor = 0;                       // phrases recognised so far, the one asked for (0 to 3)
    Ref<VoskSpeechToText> kontrolbaca;   // the recogniser driver
    Ref<SceneObject> objmulai;           // start control
    Ref<SceneObject> objberhasil;        // success mark
    Ref<SceneObject> objgagal;           // failure panel
    Ref<SceneObject> objbisa;            // completion panel
    Ref<SceneObject> objinfo;            // information panel
    Ref<SceneObject> objulang;           // repeat control
    std::vector<std::string> hasiltext;  // per phrase, what the recogniser's text must hold
    std::vector<std::string> bacaan;     // per phrase, what the player is shown

    void onStart() override;
    void onFrame() override;

    void hitung();
    void mulai();
    void hasil(const std::string& hasilnya);
    void next();
    void gagal();
    void kembali();
    void rrkembali();

    // What the scene must supply: an expected text and a shown text for each phrase, the driver
    // and the three texts. "" when sound.
    [[nodiscard]] std::string checkConfiguration() const;

private:
    void setPrompt(std::string text);
    void showPrompt();
    [[nodiscard]] static const std::string& phrase(const std::vector<std::string>& list, int index);

    std::string prompt_;  // what txtsekarang says while the driver can listen
};

}  // namespace samerti
