/*
 * Runs the player's side of the forest: health and defeat, the three recitations and the timers
 * that bring ghosts. The bacaayat methods show the verse for the current step and start listening;
 * the hasilayat methods compare the recognised text with that step's fragments and advance it. The
 * three recitations share one step counter, nomor, so it must suit the one in progress. onFrame
 * turns the flags sedangbaca, bacaquran and kenadamage into volume, visible objects and
 * regeneration. Ghost timers are named routines, so that a talk can stop them and start them
 * again.
 */
#include "game/forest/kontrolhutan.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/ads/AdTypes.h"
#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Host.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/ads/ads.h"
#include "game/forest/RecitationWords.h"
#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilsandra.h"
#include "game/player/PlayerController.h"
#include "game/speech/VoskSpeechToText.h"
#include "game/world/Inventory.h"

namespace samerti {

namespace {

// Regeneration: 0.2 health per 1/60 s of game time.
constexpr float kRegenPerSecond = 12;
// Taken on every onTriggerStay call from a tagged collider, so about 500 calls bring health from
// 100 to 0.
constexpr float kDamagePerStep = 0.2f;
// Ghosts stand on the forest floor.
constexpr float kFloorHeight = 152;

}  // namespace

void kontrolhutan::onStart() {
    if (kontrolbaca) kontrolbaca->StartVoskStt(std::nullopt, "", false, 3);
}

// Regeneration comes before the defeat test, so the test sees this frame's final health.
void kontrolhutan::onFrame() {
    bacaalquran();
    HealthDamageImpact();
    playerkalah();
    const RunInfo* run = world().tryService<RunInfo>();
    if (run && run->developer) developerKeys();
}

float kontrolhutan::storedVolume() const {
    const Settings& settings = world().service<Settings>();
    return settings.has("Volume") ? settings.getFloat("Volume", 1) : 1.0f;
}

// Brings the Qur'an object and the listener volume in line with the flags. It may be called at any
// time, not just from onFrame, and rrhiduplagi uses that to apply cleared flags at once.
void kontrolhutan::bacaalquran() {
    if (objquran) {
        const bool holding =
            kontroliven && kontroliven->DropButton && kontroliven->DropButton->enabled();
        // An enabled drop button means the player is holding an item, which delays showing the
        // Qur'an until the hands are free. Picking something up later doesn't hide it; clearing
        // bacaquran does.
        if (bacaquran && !holding && !objquran->activeSelf()) objquran->setActive(true);
        if (!bacaquran && objquran->activeSelf()) objquran->setActive(false);
    }
    // Set anew each frame, so a changed stored volume is heard at once and the sound returns by
    // itself when sedangbaca falls.
    if (Audio* audio = world().tryService<Audio>())
        audio->setVolume(sedangbaca ? 0 : storedVolume());
}

void kontrolhutan::HealthDamageImpact() {
    // The red overlay grows more opaque as health drops: at 75 its alpha is 0.25, at 0 it is 1.
    if (healthImpact) healthImpact->color = Color{1, 0, 0, 1 - playerHealth / 100};
    // Regeneration waits while a ghost touches the player. From 40 it takes 5 seconds of game time
    // to reach 100, and the last step may pass it slightly, as in 99.9 + 0.2 = 100.1.
    if (!kenadamage && playerHealth < 100)
        playerHealth += kRegenPerSecond * world().time().deltaTime();
}

void kontrolhutan::playerkalah() {
    // The defeat panel's own active state marks that defeat has been handled, so the steps below
    // run once until a revive hides the panel. Without a panel there is no defeat.
    if (playerHealth > 0 || !objkalah || objkalah->activeSelf()) return;
    objkalah->setActive(true);
    if (kontrolplayer) kontrolplayer->locked = true;
    if (objui) objui->setActive(false);
    Log::info("kalah");
}

void kontrolhutan::developerKeys() {
    const Input& input = world().service<Input>();
    if (input.getKeyDown(Key::X)) hitkunti();
    if (input.getKeyDown(Key::V)) selesaibacadoa();
    if (input.getKeyDown(Key::Space)) buatkuntikejut();
    if (input.getKeyDown(Key::Z)) buatkuntikejar();
    if (input.getKeyDown(Key::M)) {
        Log::info("buat");
        buatkuntisekarang();
    }
}

// -- Contact ---------------------------------------------------------------------------------

void kontrolhutan::onTriggerStay(Collider& other) {
    // The tag decides what hurts, so a ghost template must carry "kuntil" to do damage and to be
    // removed by HapusSemuaKuntil.
    if (!other.object().compareTag("kuntil")) return;
    // Repeated on each contact step, so a flag cleared elsewhere, as on entering the recitation
    // zone, comes back while the ghost still touches.
    kenadamage = true;
    PlayerTakingDamage(kDamagePerStep);
}

void kontrolhutan::onTriggerExit(Collider& other) {
    // A ghost destroyed while touching the player still reports its exit.
    if (other.object().compareTag("kuntil")) kenadamage = false;
}

void kontrolhutan::PlayerTakingDamage(float damage) {
    // The last hit can carry health a little below 0, for example 0.1 to -0.1, so defeat is tested
    // with "not above 0" rather than equality.
    if (playerHealth > 0) playerHealth -= damage;
}

void kontrolhutan::PlayerNotTakingDamage(float health) {
    if (playerHealth < 100) playerHealth += health;
}

// -- Revive ----------------------------------------------------------------------------------

void kontrolhutan::hiduplagi() {
    // The revive is given by the reward callback alone, so without the advert service the player
    // stays defeated.
    if (!ads::Instance) return;
    Ref<kontrolhutan> self(this);
    ads::Instance->ShowRewardedAd([self](const AdReward& reward) {
        if (self) self->rrhiduplagi(reward);
    });
}

void kontrolhutan::rrhiduplagi(const AdReward&) {
    // Must come before HapusSemuaKuntil, which starts the chase timer again; the other way round
    // the new timer would be stopped too.
    stopAllRoutines();
    HapusSemuaKuntil();
    bacaquran = false;
    sedangbaca = false;
    kenadamage = false;
    // Run after the flags are cleared, so the Qur'an object and the volume are put right without
    // waiting for the next frame.
    bacaalquran();
    playerHealth = 100;
    if (objkalah) objkalah->setActive(false);
    if (kontrolplayer) kontrolplayer->locked = false;
    if (objui) objui->setActive(true);
    berhentibacaayat();
    Log::info("hidup lagi");
}

// -- Verses ----------------------------------------------------------------------------------

bool kontrolhutan::showVerse(int recitation, const std::vector<std::string>& ayat,
                             const std::vector<std::string>& arab) {
    // Steps count from 1, list positions from 0: step 3 reads index 2, and step 0 gives -1, which
    // is refused. On refusal the callers don't start listening, as there would be no verse to
    // read.
    const int index = nomor - 1;
    if (index < 0 || size_t(index) >= ayat.size() || size_t(index) >= arab.size()) {
        Log::warning("kontrolhutan: recitation " + std::to_string(recitation) +
                     " has no verse for step " + std::to_string(nomor));
        return false;
    }
    if (objayat) objayat->setActive(true);
    if (txtayat) txtayat->text = ayat[size_t(index)];
    if (txtarab) txtarab->text = arab[size_t(index)];
    return true;
}

void kontrolhutan::bacaayat1() {
    if (!showVerse(1, ayat1, arab1)) return;
    Settings& settings = world().service<Settings>();
    // The key is stored before the tutorial opens, so it shows on the first recitation 1 and later
    // calls go straight to listening.
    if (settings.has("tutorial")) {
        if (kontrolbaca) kontrolbaca->bacaayat();
        return;
    }
    settings.setFloat("tutorial", 1.0f);
    if (objtutorial) objtutorial->setActive(true);
    tutorial = true;
    if (kontrolplayer) kontrolplayer->locked = true;
    // Game time stands still behind the tutorial. The verse is already on screen, but listening
    // waits for oktutorial, which must run to set the scale back to 1.
    world().time().setTimeScale(0);
}

void kontrolhutan::bacaayat2() {
    // The test order matters: showVerse has to succeed before the recogniser is asked to listen.
    if (showVerse(2, ayat2, arab2) && kontrolbaca) kontrolbaca->bacaayat();
}

void kontrolhutan::bacaayat3() {
    if (showVerse(3, ayat3, arab3) && kontrolbaca) kontrolbaca->bacaayat();
}

void kontrolhutan::oktutorial() {
    world().time().setTimeScale(1);
    if (kontrolbaca) kontrolbaca->bacaayat();
    if (kontrolplayer) kontrolplayer->locked = false;
    if (objtutorial) objtutorial->setActive(false);
}

void kontrolhutan::berhentibacaayat() {
    if (objayat) objayat->setActive(false);
    if (kontrolbaca) kontrolbaca->berhentibaca();
}

// -- Judging ---------------------------------------------------------------------------------

bool kontrolhutan::matches(const std::vector<std::string>& fragments) const {
    // The text is lower-cased here while the fragments are taken as written, which is why
    // checkFragment refuses capitals.
    std::string heard = kontrolhasil ? kontrolhasil->text() : std::string();
    std::transform(heard.begin(), heard.end(), heard.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // One fragment found anywhere in the text is enough. An empty fragment fits any text, even an
    // empty one, while an empty list fits nothing.
    return std::any_of(fragments.begin(), fragments.end(),
                       [&](const std::string& f) { return heard.find(f) != std::string::npos; });
}

void kontrolhutan::hasilayat1() {
    // A step passed while no chasing ghost is present still advances; listening stops.
    const std::vector<std::string>* steps[] = {&hasil1, &hasil2, &hasil3};
    // The loop goes on after a success, so one result can pass several steps: at step 1, a text
    // fitting hasil1 and hasil2 calls kenabaca twice and can leave step 3 next. Passing step 3
    // returns to 1 and ends the loop, so it doesn't wrap round within one result.
    for (int k = 1; k <= 3; ++k) {
        if (nomor != k || !matches(*steps[k - 1])) continue;
        nomor = k == 3 ? 1 : k + 1;
        if (kuntihutan) kuntihutan->kenabaca();
        berhentibacaayat();
    }
}

void kontrolhutan::hasilayat2() {
    const std::vector<std::string>* steps[] = {&hasil11, &hasil22, &hasil33, &hasil44};
    for (int k = 1; k <= 4; ++k) {
        if (nomor != k || !matches(*steps[k - 1])) continue;
        // After the fourth step nomor is 5, which matches no k here, so further results change
        // nothing until nomor is set back.
        nomor = k + 1;
        if (kuntisandra) kuntisandra->kenabaca();
        berhentibacaayat();
    }
}

// Unlike the other two, this recitation goes on by itself: each passed step shows the next verse
// and listens again. The tests follow one another without else, so a single long result can
// complete more than one step.
void kontrolhutan::hasilayat3() {
    if (nomor == 1 && matches(hasil111)) {
        nomor = 2;
        bacaayat3();
    }
    if (nomor == 2 && matches(hasil222)) {
        nomor = 3;
        bacaayat3();
    }
    if (nomor == 3 && matches(hasil333)) {
        // Moving on to 4 before finishing keeps a later result from ending the prayer a second
        // time.
        nomor = 4;
        selesaibacadoa();
    }
}

void kontrolhutan::selesaibacadoa() {
    if (!kontrolkuburan) return;
    // The grave is called through its reflected type, so this file needs no knowledge of its
    // class. The operation must be registered as "selesai" and take no parameters, since the call
    // passes an empty argument list.
    if (const MethodInfo* selesai = kontrolkuburan->type().method("selesai");
        selesai && selesai->params.empty())
        selesai->call(*kontrolkuburan, {});
    else
        Log::error("kontrolhutan: " + kontrolkuburan->type().name() +
                   " has no operation selesai()");
}

// -- Ghosts ----------------------------------------------------------------------------------

void kontrolhutan::hitkunti() {
    // Strikes whichever of the two ghosts is present, without touching nomor or the verse on
    // screen.
    if (kuntihutan) kuntihutan->kenabaca();
    if (kuntisandra) kuntisandra->kenabaca();
}

void kontrolhutan::buatkuntisekarang() {
    buatkuntikejarlagi();
    buatkuntikejutlagi();
}

void kontrolhutan::stopbuatkunti() {
    // These names must equal those given to startRoutine below, or the timers would run on through
    // the talk.
    stopRoutine("buatkuntikejarterus");
    stopRoutine("buatkuntikejutterus");
}

void kontrolhutan::buatkuntikejarlagi() {
    startRoutine("buatkuntikejarterus", buatkuntikejarterus());
}

void kontrolhutan::buatkuntikejutlagi() {
    startRoutine("buatkuntikejutterus", buatkuntikejutterus());
}

// One attempt to bring a chasing ghost. If a ghost is already there or a talk is going on when the
// wait ends, the attempt is dropped, and a new one needs buatkuntikejarlagi.
Routine kontrolhutan::buatkuntikejarterus() {
    const int wait =
        pertamamuncul1 ? world().random().range(60, 110) : world().random().range(60, 90);
    // Set before the wait, so even an attempt that brings no ghost counts as the first and later
    // waits use the wider range.
    pertamamuncul1 = true;
    co_await seconds(float(wait));
    if (!objkuntilanak && !sedangbicara) buatkuntikejar();
}

// One attempt to bring a startling ghost. Unlike the chase timer it starts another wait when
// blocked, and that wait is already drawn from the longer range. After a successful spawn it
// doesn't restart itself.
Routine kontrolhutan::buatkuntikejutterus() {
    const int wait =
        pertamamuncul2 ? world().random().range(70, 120) : world().random().range(30, 50);
    pertamamuncul2 = true;
    co_await seconds(float(wait));
    if (objkuntilanak || sedangbicara) buatkuntikejutlagi();
    else buatkuntikejut();
}

namespace {

// Places a ghost in front of the player, upright and facing back. With the player at (5, 154, 0),
// forward (1, 0, 0) and ahead 10, it stands at (15, 152, 0).
void spawnAhead(World& world, const Transform& player, const Asset<Template>& tmpl, float ahead) {
    if (!tmpl) return;
    const Vec3 p = player.position();
    SceneObject* ghost = world.instantiate(tmpl, p + player.forward() * ahead, player.rotation());
    if (!ghost) return;
    Transform& t = ghost->transform();
    Vec3 at = t.position();
    at.y = kFloorHeight;
    // The height is fixed before lookAt, because the direction to the player is worked out from
    // the ghost's final place.
    t.setPosition(at);
    t.lookAt(p);
    // Looking at a higher or lower point tilts the ghost, so only the turn about the vertical axis
    // is kept.
    t.setEulerAngles({0, t.eulerAngles().y, 0});
}

}  // namespace

// The chaser starts 10 units off, which leaves the player some distance; the startling ghost below
// appears at 2. Note which template goes with which: objkuntikejar chases, objkunti startles.
void kontrolhutan::buatkuntikejar() { spawnAhead(world(), transform(), objkuntikejar, 10); }

void kontrolhutan::buatkuntikejut() { spawnAhead(world(), transform(), objkunti, 2); }

void kontrolhutan::HapusSemuaKuntil() {
    for (SceneObject* ghost : world().findAllWithTag("kuntil")) world().destroy(*ghost);
    // The chase begins afresh with a new wait, so the cleared forest stays free of chasers from
    // this timer for a while.
    buatkuntikejarlagi();
}

// -- Readout ---------------------------------------------------------------------------------

void kontrolhutan::lihatfps() {
    // Here deltaTime is the smoothed field, not the frame time: each call moves it a tenth of the
    // way to the latest frame. From 0.02 with a frame of 0.03 it becomes 0.021, shown as 48. The
    // test below avoids dividing by zero.
    deltaTime += (world().time().deltaTime() - deltaTime) * 0.1f;
    if (fpsText && deltaTime > 0) fpsText->text = std::to_string(int(std::ceil(1.0f / deltaTime)));
}

// -- Configuration ---------------------------------------------------------------------------

std::string kontrolhutan::checkConfiguration() const {
    struct Verses {
        const char* ayat;
        const std::vector<std::string>* ayatList;
        const char* arab;
        const std::vector<std::string>* arabList;
        size_t steps;
    };
    // The step counts repeat the limits written into hasilayat1, hasilayat2 and hasilayat3, so
    // adding a step there means changing the number here too. Longer lists are accepted.
    const Verses verses[] = {{"ayat1", &ayat1, "arab1", &arab1, 3},
                             {"ayat2", &ayat2, "arab2", &arab2, 4},
                             {"ayat3", &ayat3, "arab3", &arab3, 3}};
    for (const Verses& v : verses) {
        for (auto [name, list] : {std::pair{v.ayat, v.ayatList}, std::pair{v.arab, v.arabList}})
            if (list->size() < v.steps)
                return "field " + std::string(name) + ": holds " + std::to_string(list->size()) +
                       " verses, the recitation has " + std::to_string(v.steps) + " steps";
    }
    // Listed in step order for the three recitations; a new fragment list has to be added here to
    // be checked.
    const std::pair<const char*, const std::vector<std::string>*> fragments[] = {
        {"hasil1", &hasil1},    {"hasil2", &hasil2},     {"hasil3", &hasil3},
        {"hasil11", &hasil11},  {"hasil22", &hasil22},   {"hasil33", &hasil33},
        {"hasil44", &hasil44},  {"hasil111", &hasil111}, {"hasil222", &hasil222},
        {"hasil333", &hasil333}};
    // One fragment that could not match fails the check even if others in its list would do, and
    // the message gives its list, position and text.
    for (const auto& [name, list] : fragments)
        for (size_t i = 0; i < list->size(); ++i)
            if (std::string problem = checkFragment((*list)[i]); !problem.empty())
                return "field " + std::string(name) + "[" + std::to_string(i) + "] \"" +
                       (*list)[i] + "\": " + problem;
    return "";
}

// Scene data and calls by name use these strings, so a member can be renamed in C++ as long as its
// string stays. The timer routines are absent because they are started directly, through the
// registered methods that wrap them.
void kontrolhutan::reflect(TypeBuilder<kontrolhutan>& t) {
    using K = kontrolhutan;
    t.field("matabatinsudah", &K::matabatinsudah)
        .field("cewekrumahsudah", &K::cewekrumahsudah)
        .field("bacaquransudah", &K::bacaquransudah)
        .field("objayat", &K::objayat)
        .field("objtutorial", &K::objtutorial)
        .field("txtayat", &K::txtayat)
        .field("txtarab", &K::txtarab)
        .field("kontrolbaca", &K::kontrolbaca)
        .field("nomor", &K::nomor)
        .field("nomorayat", &K::nomorayat)
        .field("kontrolplayer", &K::kontrolplayer)
        .field("objkalah", &K::objkalah)
        .field("objui", &K::objui)
        .field("healthImpact", &K::healthImpact)
        .field("playerHealth", &K::playerHealth)
        .field("fpsText", &K::fpsText)
        .field("deltaTime", &K::deltaTime)
        .field("kontrolkuburan", &K::kontrolkuburan)
        .field("kontroliven", &K::kontroliven)
        .field("objkuntilanak", &K::objkuntilanak)
        .field("objquran", &K::objquran)
        .field("kuntihutan", &K::kuntihutan)
        .field("kuntisandra", &K::kuntisandra)
        .field("matabatin", &K::matabatin)
        .field("bacaquran", &K::bacaquran)
        .field("sedangbaca", &K::sedangbaca)
        .field("bacakuburan", &K::bacakuburan)
        .field("bacadoa", &K::bacadoa)
        .field("kenadamage", &K::kenadamage)
        .field("kalah", &K::kalah)
        .field("bacaayatawal", &K::bacaayatawal)
        .field("tutorial", &K::tutorial)
        .field("sedangbicara", &K::sedangbicara)
        .field("pertamamuncul1", &K::pertamamuncul1)
        .field("pertamamuncul2", &K::pertamamuncul2)
        .field("objkunti", &K::objkunti)
        .field("objkuntikejar", &K::objkuntikejar)
        .field("kontrolhasil", &K::kontrolhasil)
        .field("arab1", &K::arab1)
        .field("arab2", &K::arab2)
        .field("arab3", &K::arab3)
        .field("ayat1", &K::ayat1)
        .field("ayat2", &K::ayat2)
        .field("ayat3", &K::ayat3)
        .field("hasil1", &K::hasil1)
        .field("hasil2", &K::hasil2)
        .field("hasil3", &K::hasil3)
        .field("hasil11", &K::hasil11)
        .field("hasil22", &K::hasil22)
        .field("hasil33", &K::hasil33)
        .field("hasil44", &K::hasil44)
        .field("hasil111", &K::hasil111)
        .field("hasil222", &K::hasil222)
        .field("hasil333", &K::hasil333)
        .check(&K::checkConfiguration)
        .method("bacaayat1", &K::bacaayat1)
        .method("bacaayat2", &K::bacaayat2)
        .method("bacaayat3", &K::bacaayat3)
        .method("berhentibacaayat", &K::berhentibacaayat)
        .method("hasilayat1", &K::hasilayat1)
        .method("hasilayat2", &K::hasilayat2)
        .method("hasilayat3", &K::hasilayat3)
        .method("buatkuntisekarang", &K::buatkuntisekarang)
        .method("stopbuatkunti", &K::stopbuatkunti)
        .method("buatkuntikejarlagi", &K::buatkuntikejarlagi)
        .method("buatkuntikejutlagi", &K::buatkuntikejutlagi)
        .method("buatkuntikejar", &K::buatkuntikejar)
        .method("buatkuntikejut", &K::buatkuntikejut)
        .method("HapusSemuaKuntil", &K::HapusSemuaKuntil)
        .method("hitkunti", &K::hitkunti)
        .method("hiduplagi", &K::hiduplagi)
        .method("oktutorial", &K::oktutorial)
        .method("selesaibacadoa", &K::selesaibacadoa)
        .method("PlayerTakingDamage", &K::PlayerTakingDamage)
        .method("PlayerNotTakingDamage", &K::PlayerNotTakingDamage)
        .method("lihatfps", &K::lihatfps);
}

}  // namespace samerti
