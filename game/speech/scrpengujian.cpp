/*
 * Runs a recitation test of three phrases. mulai shows the first phrase, starts the countdown and
 * the listening; hasil compares each recognised text with the expected one and, on a match, stops
 * listening and schedules next, which opens the following phrase or shows the completion. gagal
 * ends the attempt when the countdown runs out. nomor ties these together: it is the index of the
 * awaited phrase, and kPhrases once all are done.
 */
#include "game/speech/scrpengujian.h"

#include <algorithm>
#include <optional>

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/UiText.h"
#include "game/ads/ads.h"
#include "game/flow/scrkontrolbg.h"
#include "game/speech/VoskSpeechToText.h"

namespace samerti {

namespace {

// Changes only A to Z and leaves other bytes alone, so UTF-8 text stays intact and the result does
// not depend on the locale.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return text;
}

void setText(const Ref<UiText>& text, const std::string& value) {
    if (text) text->text = value;
}

void setActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

void scrpengujian::reflect(TypeBuilder<scrpengujian>& t) {
    t.field("hitungmundur", &scrpengujian::hitungmundur)
        .field("mulaihitung", &scrpengujian::mulaihitung)
        .field("txtsekarang", &scrpengujian::txtsekarang)
        .field("txtucap", &scrpengujian::txtucap)
        .field("txthasil", &scrpengujian::txthasil)
        .field("nomor", &scrpengujian::nomor)
        .field("kontrolbaca", &scrpengujian::kontrolbaca)
        .field("objmulai", &scrpengujian::objmulai)
        .field("objberhasil", &scrpengujian::objberhasil)
        .field("objgagal", &scrpengujian::objgagal)
        .field("objbisa", &scrpengujian::objbisa)
        .field("objinfo", &scrpengujian::objinfo)
        .field("objulang", &scrpengujian::objulang)
        .field("hasiltext", &scrpengujian::hasiltext)
        .field("bacaan", &scrpengujian::bacaan)
        .method("hitung", &scrpengujian::hitung)
        .method("mulai", &scrpengujian::mulai)
        .method("hasil", &scrpengujian::hasil)
        .method("next", &scrpengujian::next)
        .method("gagal", &scrpengujian::gagal)
        .method("kembali", &scrpengujian::kembali)
        .method("rrkembali", &scrpengujian::rrkembali)
        .check(&scrpengujian::checkConfiguration);
}

// Returns the first problem found, or an empty string when there is none. Two entries in bacaan,
// for example, are reported as "has 2". The size check ensures that each index below kPhrases has
// an entry in both lists.
std::string scrpengujian::checkConfiguration() const {
    for (const auto& [field, list] :
         {std::pair{"hasiltext", &hasiltext}, std::pair{"bacaan", &bacaan}})
        if (list->size() < kPhrases)
            return "field " + std::string(field) +
                   ": needs an entry for each of the 3 phrases, has " +
                   std::to_string(list->size());
    for (const auto& [field, set] :
         {std::pair{"kontrolbaca", bool(kontrolbaca)}, std::pair{"txtsekarang", bool(txtsekarang)},
          std::pair{"txtucap", bool(txtucap)}, std::pair{"txthasil", bool(txthasil)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    return {};
}

void scrpengujian::onStart() {
    if (scrkontrolbg::instance) scrkontrolbg::instance->hapus();
    // The false argument keeps the microphone closed during initialisation; recording begins with
    // the bacaayat in mulai.
    if (kontrolbaca) kontrolbaca->StartVoskStt(std::nullopt, "", false, 3);
}

void scrpengujian::onFrame() {
    hitung();
    showPrompt();
}

void scrpengujian::hitung() {
    if (!mulaihitung) return;
    hitungmundur -= world().time().deltaTime();
    // gagal clears mulaihitung, so an expired countdown fails the attempt once and not again on
    // each following frame.
    if (hitungmundur <= 0) gagal();
}

void scrpengujian::mulai() {
    mulaihitung = true;
    hitungmundur = kFirstPhraseSeconds;
    nomor = 0;
    setActive(objulang, false);
    setActive(objgagal, false);
    setActive(objinfo, false);
    setPrompt("Ucapkan");
    setText(txtucap, phrase(bacaan, 0));
    setActive(objmulai, false);
    if (kontrolbaca) kontrolbaca->bacaayat();
}

void scrpengujian::hasil(const std::string& hasilnya) {
    // Once the third phrase is in, nothing is left to compare a late result with.
    if (nomor >= kPhrases) return;
    // A substring is enough, because the text may hold several phrases joined by ", " and ends in
    // a line break: an expected "alif" is found in "Alif, alim". Both sides are lowered so that
    // case does not matter.
    if (lowerCase(hasilnya).find(lowerCase(phrase(hasiltext, nomor))) != std::string::npos) {
        // Uses nomor before it is raised, so the phrase just recited is shown, not the one to
        // come.
        setText(txthasil, phrase(bacaan, nomor));
        ++nomor;
        setActive(objberhasil, true);
        if (kontrolbaca) kontrolbaca->berhentibaca();
        // next does not set this again, so the countdown covers the first phrase only.
        mulaihitung = false;
        callLater("next", kConfirmSeconds);
    } else {
        setText(txthasil, "");
    }
    if (nomor == kPhrases && kontrolbaca) kontrolbaca->berhentibaca();
}

void scrpengujian::next() {
    // After the third match nomor is 3, which leads to the completion branch and no further
    // listening.
    if (nomor < kPhrases) {
        if (kontrolbaca) kontrolbaca->bacaayat();
        setActive(objberhasil, false);
        setPrompt("Sekarang Ucapkan");
        setText(txtucap, phrase(bacaan, nomor));
        setText(txthasil, "");
    } else {
        setText(txthasil, "");
        setText(txtucap, "");
        setPrompt("");
        setActive(objberhasil, false);
        setActive(objbisa, true);
    }
}

// Leaves nomor unchanged; mulai sets it back to 0, so a new attempt begins with the first phrase.
void scrpengujian::gagal() {
    mulaihitung = false;
    setActive(objulang, true);
    setActive(objgagal, true);
    if (kontrolbaca) kontrolbaca->berhentibaca();
    setText(txthasil, "");
    setPrompt("");
    setText(txtucap, "");
}

void scrpengujian::kembali() {
    if (!ads::Instance) {
        rrkembali();
        return;
    }
    // The callback may run after this component is gone, so it holds a Ref and tests it instead of
    // capturing a bare pointer.
    ads::Instance->ShowInterstitialAd([self = Ref<scrpengujian>(this)] {
        if (self) self->rrkembali();
    });
}

void scrpengujian::rrkembali() {
    // Listening is stopped before the scene that holds the driver is replaced.
    if (kontrolbaca) kontrolbaca->berhentibaca();
    world().scenes().load("MainMenu");
}

void scrpengujian::setPrompt(std::string text) {
    prompt_ = std::move(text);
    showPrompt();
}

// The prompt line says why nothing listens while the driver cannot, except once the run is
// over (completed), when there is nothing left to say.
void scrpengujian::showPrompt() {
    if (!txtsekarang) return;
    // prompt_ keeps the wanted line apart from the one displayed, so "Ucapkan" comes back by
    // itself once a microphone has been found.
    std::string shown = prompt_;
    if (kontrolbaca && nomor < kPhrases) {
        if (kontrolbaca->recitationUnavailable() || kontrolbaca->switchedOff())
            shown = kUnavailable;
        else if (kontrolbaca->waitingForMicrophone()) shown = kNoMicrophone;
    }
    // onFrame calls this every frame, so the text is written only when it differs.
    if (txtsekarang->text != shown) txtsekarang->text = shown;
}

// An index outside the list yields a static empty string, so the returned reference stays valid
// and callers need no range check.
const std::string& scrpengujian::phrase(const std::vector<std::string>& list, int index) {
    static const std::string none;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : none;
}

}  // namespace samerti
