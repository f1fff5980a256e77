/*
 * Drives the player's body and camera in two beats: onFrame turns the view and collects button
 * presses, while onPhysicsStep reads movement, picks the camera clip, moves the body and settles
 * its height. crouchPending_ and dropPending_ carry presses from a frame to the next physics step,
 * Move carries input into moveBody, and crouch is the target that posture eases towards.
 * CatchPlayer, Hide and PlayerLegsBreak override this from outside the normal flow. `locked` stops
 * look, movement and posture alike, whereas `lockedMovement` only zeroes walking, so looking and
 * falling go on.
 */
#include "game/player/PlayerController.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Host.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "game/enemy/HidePlace.h"
#include "game/flow/GameControll.h"
#include "game/forest/rumahgaib1.h"
#include "game/player/InputManager.h"
#include "game/world/Inventory.h"

namespace samerti {

namespace {

// The look area: touches right of this share of the screen width turn the view.
constexpr float kLookAreaStart = 0.4f;
// A fall faster than this (units per second, downward) injures on landing.
constexpr float kInjuringFallSpeed = -7.0f;
// Above this actual speed (units per second) the player counts as walking.
constexpr float kMovingSpeed = 0.5f;
// Units below the transform's position in which moveBody looks for ground; with nothing that near,
// the body falls at plain gravity.
constexpr float kSlopeRayLength = 0.2f;
constexpr float kHeadroomCastLength = 10.0f;
// The headroom reported when nothing is overhead or it cannot be measured. It has to exceed
// normalHeight, since SetCrouch stands up only when the headroom is greater: with a normalHeight
// of 2, the 3 lets her rise.
constexpr float kHeadroomWhenClear = 3.0f;

void showImage(const Ref<UiImage>& image, bool enabled) {
    if (image) image->setEnabled(enabled);
}

}  // namespace

void PlayerController::reflect(TypeBuilder<PlayerController>& t) {
    t.field("objbtnbantuan", &PlayerController::objbtnbantuan)
        .field("speed", &PlayerController::speed)
        .field("minVerticalLook", &PlayerController::minVerticalLook)
        .field("maxVerticalLook", &PlayerController::maxVerticalLook)
        .field("gravity", &PlayerController::gravity)
        .field("Look", &PlayerController::Look)
        .field("Move", &PlayerController::Move)
        .field("sensitivty", &PlayerController::sensitivty)
        .field("pc", &PlayerController::pc)
        .field("gameControll", &PlayerController::gameControll)
        .field("walkSpeed", &PlayerController::walkSpeed)
        .field("crouchSpeed", &PlayerController::crouchSpeed)
        .field("locked", &PlayerController::locked)
        .field("lockedMovement", &PlayerController::lockedMovement)
        .field("mouseSensetivity", &PlayerController::mouseSensetivity)
        .field("cameraTransform", &PlayerController::cameraTransform)
        .field("cameraAnimation", &PlayerController::cameraAnimation)
        .field("cameraHitAnimName", &PlayerController::cameraHitAnimName)
        .field("cameraIdleAnimName", &PlayerController::cameraIdleAnimName)
        .field("cameraMoveAnimName", &PlayerController::cameraMoveAnimName)
        .field("lerpSpeed", &PlayerController::lerpSpeed)
        .field("normalHeight", &PlayerController::normalHeight)
        .field("crouchHeight", &PlayerController::crouchHeight)
        .field("cameraNormalOffset", &PlayerController::cameraNormalOffset)
        .field("cameraCrouchOffset", &PlayerController::cameraCrouchOffset)
        .field("obstacleLayers", &PlayerController::obstacleLayers)
        .field("clampByY", &PlayerController::clampByY)
        .field("clampXaxis", &PlayerController::clampXaxis)
        .field("clampYaxis", &PlayerController::clampYaxis)
        .field("legsFixTime", &PlayerController::legsFixTime)
        .field("crouch", &PlayerController::crouch)
        .field("imageStand", &PlayerController::imageStand)
        .field("imageCrouch", &PlayerController::imageCrouch)
        .field("imageExitHidePlace", &PlayerController::imageExitHidePlace)
        .field("footSteps", &PlayerController::footSteps)
        .field("legBreakSound", &PlayerController::legBreakSound)
        .method("CatchPlayer", &PlayerController::CatchPlayer)
        .method("Hide", &PlayerController::Hide)
        .method("FootStepPlay", &PlayerController::FootStepPlay)
        .method("SetCrouch", &PlayerController::SetCrouch)
        .method("PlayerLegsBreak", &PlayerController::PlayerLegsBreak)
        .method("HidePlaceExit", &PlayerController::HidePlaceExit)
        .method("ClampXAxis", &PlayerController::ClampXAxis)
        .method("ClampYAxis", &PlayerController::ClampYAxis)
        .check(&PlayerController::checkConfiguration);
}

// Returns the first problem found, or an empty string when there is none. The reference loop must
// run before the clip loop, which uses cameraAnimation without testing it.
std::string PlayerController::checkConfiguration() const {
    const std::pair<const char*, bool> references[] = {
        {"gameControll", bool(gameControll)},
        {"cameraTransform", bool(cameraTransform)},
        {"cameraAnimation", bool(cameraAnimation)},
        {"imageStand", bool(imageStand)},
        {"imageCrouch", bool(imageCrouch)},
        {"imageExitHidePlace", bool(imageExitHidePlace)},
    };
    for (const auto& [field, set] : references)
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    if (footSteps.size() < 2)
        return "field footSteps: needs at least two clips (the first is never played), has " +
               std::to_string(footSteps.size());
    for (size_t i = 0; i < footSteps.size(); ++i)
        if (!footSteps[i]) return "field footSteps[" + std::to_string(i) + "]: not set";
    if (!object().tryGet<CharacterMover>())
        return "field characterController: the player's object needs a CharacterMover";
    if (!object().tryGet<AudioSource>())
        return "field AS: the player's object needs an AudioSource";
    // Clips played by name: a typo would leave the camera still.
    const std::pair<const char*, const std::string&> clips[] = {
        {"cameraIdleAnimName", cameraIdleAnimName},
        {"cameraMoveAnimName", cameraMoveAnimName},
        {"cameraHitAnimName", cameraHitAnimName},
    };
    for (const auto& [field, name] : clips)
        if (!cameraAnimation->findClip(name))
            return "field " + std::string(field) + ": the camera's ClipPlayer has no clip '" +
                   name + "'";
    return {};
}

// ---- lifecycle ----------------------------------------------------------------------------------

void PlayerController::onCreate() {
    AS = object().tryGet<AudioSource>();
    inventory = object().tryGet<Inventory>();
    characterController = object().tryGet<CharacterMover>();
    // The host's control scheme (--controls) decides between keyboard and mouse and touches.
    if (const RunInfo* run = world().tryService<RunInfo>()) pc = run->controls == ControlScheme::Pc;
    clampX = 0;
    moveSpeed = walkSpeed;
    showImage(imageStand, true);
    showImage(imageCrouch, false);
    showImage(imageExitHidePlace, false);
    // Starts out equal to clampByY, so the first applyLook does not mistake the initial state for
    // a change of limits and replace Look.x with the body's yaw.
    lookLimited_ = clampByY;
}

void PlayerController::onFrame() {
    // Refreshed ahead of the locked test, so the flag stays current while the player is locked.
    if (characterController) canBeCatchen = characterController->isGrounded();
    if (locked) {
        // Presses still waiting are discarded, or a crouch or drop made before the lock would fire
        // once it is lifted.
        crouchPending_ = dropPending_ = false;
        return;
    }
    const VirtualInput* buttons = world().tryService<VirtualInput>();
    // Acts at once in the frame, ahead of the pause test, instead of waiting for a physics step as
    // crouch and drop do.
    if (hidePlace && buttons && buttons->wentDown("Unhide")) HidePlaceExit();
    // While the game stands still (paused), the look and the presses wait with it.
    if (world().time().timeScale() <= 0) return;
    if (buttons && pressesTakenFrame_ != world().time().frameCount()) {
        // The "or" keeps a press from an earlier frame that had no physics step. The frame test
        // above prevents the opposite: a press already taken by this frame's step would be queued
        // again, and the second crouch would undo the first.
        crouchPending_ = crouchPending_ || buttons->wentDown("Crouch");
        dropPending_ = dropPending_ || buttons->wentDown("Drop");
    }
    readLookInput();
    applyLook();
}

void PlayerController::onPhysicsStep() {
    if (locked) {
        crouchPending_ = dropPending_ = false;
        return;
    }
    // The order matters. moveBody uses the Move filled in here, walkingState judges the velocity
    // before this step's move, and posture comes last so that it sees whether that move ended on
    // the ground.
    readMoveInput();
    walkingState();
    moveBody();
    posture();
}

// ---- input --------------------------------------------------------------------------------------

void PlayerController::readMoveInput() {
    if (lockedMovement) {
        // Cleared, not left alone, because moveBody still runs for gravity and would keep pushing
        // with the last input.
        Move = {};
        return;
    }
    if (pc) {
        // Keys, and the virtual axes of the same names (an input script, the game joystick).
        const Input* keys = world().tryService<Input>();
        const VirtualInput* axes = world().tryService<VirtualInput>();
        auto axis = [&](const char* name) {
            const float value =
                (keys ? keys->getAxis(name) : 0.0f) + (axes ? axes->axis(name) : 0.0f);
            // The sum is clamped, so a key and the joystick pushed the same way give 1, not 2.
            // Opposed input cancels: 1 and -0.4 make 0.6, which at a speed of 3 is 1.8 units per
            // second.
            return clamp(value, -1.0f, 1.0f);
        };
        Move = {axis("Horizontal") * speed, axis("Vertical") * speed};
        return;
    }
    const InputManager* manager = InputManager::instance.get();
    const JoystickWidget* stick = manager ? manager->joystickMobile.get() : nullptr;
    Move = stick ? Vec2{stick->horizontal() * speed, stick->vertical() * speed} : Vec2{};
}

void PlayerController::readLookInput() {
    const Input* input = world().tryService<Input>();
    if (!input) return;
    const float scale = sensitivty * mouseSensetivity;
    if (pc) {
        if (!mouseTurns(*input)) return;
        Look.x += input->getAxis("Mouse X") * scale;
        // Subtracted, so a positive "Mouse Y" lowers the pitch angle. Look only accumulates here;
        // the limits are applied in applyLook.
        Look.y -= input->getAxis("Mouse Y") * scale;
        return;
    }
    const InputManager* manager = InputManager::instance.get();
    if (!manager) return;
    // Touch deltas are pixels of this frame, weighed by the physics step as the touch look has
    // always been tuned.
    const float step = world().time().fixedDeltaTime();
    // On a screen 1920 pixels wide the bound is 768.
    const float bound = kLookAreaStart * float(input->screenWidth());
    for (const Touch& touch : input->touches()) {
        // Each moving finger is tested anew every frame, and the movements of all accepted fingers
        // add up.
        if (touch.phase != TouchPhase::Moved || !manager->verifiedTouch(touch, bound)) continue;
        Look.x += touch.deltaPosition.x * scale * step;
        Look.y -= touch.deltaPosition.y * scale * step;
    }
}

// A captured cursor turns the view with every movement. A free one (a window whose on-screen
// buttons are clicked) turns it only while dragged: with the right button anywhere, or with the
// left one pressed away from the on-screen controls, as a finger turns it on a touch screen. So
// moving to a button to click it leaves the view where it was.
bool PlayerController::mouseTurns(const Input& input) {
    if (input.cursorLocked()) return true;
    if (input.getMouseButtonDown(0)) {
        const Ui* ui = world().tryService<Ui>();
        // Decided once, at the press, and kept until the button is up, so a drag begun on the view
        // goes on turning it while crossing a control.
        leftDragTurns_ = !(ui && ui->raycast(input.mousePosition()));
    }
    if (!input.getMouseButton(0)) leftDragTurns_ = false;
    return input.getMouseButton(1) || leftDragTurns_;
}

void PlayerController::applyLook() {
    // Entering or leaving a hiding place turns the body; the look starts from there.
    if (clampByY != lookLimited_) {
        Look.x = transform().localEulerAngles().y;
        // The yaw range may be written past 360 or below 0: take the turn nearest its middle.
        const float middle = (clampYaxis.x + clampYaxis.y) * 0.5f;
        // With a range of 340 to 400 the middle is 370. A body yaw of 5 lies 5 degrees before it,
        // so Look.x becomes 365, inside the range; a plain 5 would be clamped to 340 and swing the
        // view.
        if (clampByY) Look.x = middle + deltaAngle(middle, Look.x);
        lookLimited_ = clampByY;
    }
    // Limits are written back into Look, so movement past a limit is not stored up and turning
    // back responds at once. While clampByY is set the pitch passes through both ranges, and
    // clampXaxis, applied last, wins where they disagree.
    Look.y = clamp(Look.y, minVerticalLook, maxVerticalLook);
    if (clampByY) {
        Look.x = clamp(Look.x, clampYaxis.x, clampYaxis.y);
        Look.y = clamp(Look.y, clampXaxis.x, clampXaxis.y);
    }
    const Vec3 body = transform().localEulerAngles();
    // Yaw turns the whole body and pitch only the camera, so looking up or down does not tilt the
    // walking direction, which moveBody takes from the body.
    transform().setLocalEulerAngles({body.x, Look.x, transform().eulerAngles().z});
    if (cameraTransform) {
        const Vec3 camera = cameraTransform->localEulerAngles();
        cameraTransform->setLocalEulerAngles({Look.y, camera.y, camera.z});
    }
}

// ---- physics step -------------------------------------------------------------------------------

void PlayerController::walkingState() {
    const bool moving =
        characterController && length(characterController->velocity()) > kMovingSpeed;
    playerMoving = moving;
    if (moving) {
        if (cameraAnimation) {
            // The clip keeps pace with moveSpeed: 4 plays it at speed 1, and 2 at 0.5.
            cameraAnimation->setClipSpeed(cameraMoveAnimName, moveSpeed * 0.25f);
            cameraAnimation->play(cameraMoveAnimName);
        }
        // Disappears when she starts walking; nothing in this class turns it back on.
        if (objbtnbantuan) objbtnbantuan->setActive(false);
    } else if (cameraAnimation) {
        cameraAnimation->play(cameraIdleAnimName);
    }
}

void PlayerController::moveBody() {
    if (!characterController) return;
    Vec2 horizontal = Move;
    // Keeps diagonal walking from being faster: at a speed of 3, (3, 3) has length 4.24 and is cut
    // to about (2.12, 2.12).
    if (length(horizontal) > speed) horizontal = normalized(horizontal) * speed;
    // Gravity acts as a steady downward speed, not an acceleration; nothing builds up from step to
    // step.
    float vertical = -gravity;
    // On a slope the fall speed follows the ground, so walking down it does not hop.
    if (const Physics* physics = world().tryService<Physics>()) {
        const auto ground = physics->rayCast(transform().position(), Vec3::down(), kSlopeRayLength,
                                             LayerMask::all(), QueryTriggers::Ignore);
        if (ground) {
            const Vec3 along = fromToRotation(Vec3::up(), ground->normal) *
                               Vec3{horizontal.x, -gravity, horizontal.y};
            // Only the vertical part is used, and the horizontal speed stays as it was. Level
            // ground gives -gravity again, and an upward result is ignored so that the body is
            // still pressed down.
            if (along.y < 0) vertical = along.y;
        }
    }
    // Turns speeds into a distance for this step: 3 units per second over 0.02 seconds is 0.06
    // units.
    const float step = world().time().deltaTime();
    const Vec3 local{horizontal.x * step, vertical * step, horizontal.y * step};
    characterController->move(transform().transformDirection(local));
}

void PlayerController::posture() {
    CharacterMover* mover = characterController.get();
    if (!mover) return;
    const bool grounded = mover->isGrounded();
    // The injury is armed in the air and carried out on landing, because the fall speed may be
    // gone once she stands. A fall at -7.5 arms it and one at -6 does not. Once armed it stays so
    // until the ground is reached, where clearing the flag makes one fall injure once.
    if (!grounded && mover->velocity().y <= kInjuringFallSpeed && !legBreak) {
        legBreak = true;
    } else if (grounded && legBreak) {
        legBreak = false;
        PlayerLegsBreak();
    }

    // The share of the remaining distance covered in this step, capped at 1 so that a long step
    // cannot overshoot. A step of 0.02 with lerpSpeed 10 gives 0.2: a height of 2 heading for 1
    // becomes 1.8, then 1.64.
    const float t = clamp01(world().time().deltaTime() * lerpSpeed);
    const float targetHeight = crouch ? crouchHeight : normalHeight;
    mover->setHeight(mover->height() + (targetHeight - mover->height()) * t);
    // Lowers the centre by half the lost height, which keeps the feet in place. With a
    // normalHeight of 2, standing spans -1 to 1 around the origin and a height of 1 spans -1 to 0.
    mover->center = {0, -(normalHeight - mover->height()) / 2, 0};
    if (cameraTransform) {
        Vec3 camera = cameraTransform->localPosition();
        const float targetOffset = crouch ? cameraCrouchOffset : cameraNormalOffset;
        camera.y += (targetOffset - camera.y) * t;
        cameraTransform->setLocalPosition(camera);
    }

    // Called before the pending flags are tested, so a press reported in this frame acts in this
    // very step.
    takeButtonPresses();
    if (crouchPending_) {
        // Cleared before the ground test: a crouch press made in the air is used up, not saved for
        // the landing.
        crouchPending_ = false;
        if (mover->isGrounded()) SetCrouch();
    }
    if (dropPending_) {
        dropPending_ = false;
        if (gameControll && gameControll->inventory) gameControll->inventory->DropItem();
    }
}

void PlayerController::takeButtonPresses() {
    // The first physics step of a frame takes the presses that frame reports; later steps of
    // the same frame see them again and leave them.
    const std::int64_t frame = world().time().frameCount();
    if (pressesTakenFrame_ == frame) return;
    pressesTakenFrame_ = frame;
    const VirtualInput* buttons = world().tryService<VirtualInput>();
    if (!buttons) return;
    crouchPending_ = crouchPending_ || buttons->wentDown("Crouch");
    dropPending_ = dropPending_ || buttons->wentDown("Drop");
}

// ---- posture ------------------------------------------------------------------------------------

void PlayerController::setCrouched() {
    // Sets only the target and what goes with it; posture eases the height and the camera there
    // over the following steps.
    crouch = true;
    moveSpeed = crouchSpeed;
    showImage(imageStand, false);
    showImage(imageCrouch, true);
}

void PlayerController::setStanding() {
    crouch = false;
    moveSpeed = walkSpeed;
    showImage(imageStand, true);
    showImage(imageCrouch, false);
}

// Jumps to the height at once, where posture would ease. Callers must also set crouch to match, or
// the next posture call starts easing back to the other height.
void PlayerController::setBodyHeight(float height, float cameraOffset) {
    if (CharacterMover* mover = characterController.get()) {
        mover->setHeight(height);
        mover->center = {0, -(normalHeight - height) / 2, 0};
    }
    if (cameraTransform) cameraTransform->setLocalPosition({0, cameraOffset, 0});
}

// Crouching down needs no room, but standing up does: without enough headroom the call changes
// nothing and she stays crouched.
void PlayerController::SetCrouch() {
    if (!crouch) setCrouched();
    else if (CheckDistance() > normalHeight) setStanding();
}

// Sweeps a sphere as wide as the body upwards from its foot, so the result is measured from the
// feet and can be compared with a full standing height. With a normalHeight of 2, an obstacle met
// after 1.5 keeps her down and one at 2.4 does not.
float PlayerController::CheckDistance() const {
    const CharacterMover* mover = characterController.get();
    const Physics* physics = world().tryService<Physics>();
    if (!mover || !physics) return kHeadroomWhenClear;
    const Vec3 bottom = transform().position() + mover->center - Vec3{0, mover->height() / 2, 0};
    const auto hit =
        physics->sphereCast(bottom, mover->radius(), transform().up(), kHeadroomCastLength,
                            obstacleLayers, QueryTriggers::Ignore);
    return hit ? hit->distance : kHeadroomWhenClear;
}

void PlayerController::PlayerLegsBreak() {
    if (gameControll) gameControll->ScreenBlood(1);
    lockedMovement = true;
    setCrouched();
    // Drops her at once instead of easing, together with the crouch flag set above.
    setBodyHeight(crouchHeight, cameraCrouchOffset);
    if (AS && legBreakSound) AS->playOneShot(legBreakSound);
    startRoutine("WaitLegsFix", WaitLegsFix());
}

Routine PlayerController::WaitLegsFix() {
    co_await seconds(legsFixTime);
    // Only walking and the screen are restored. crouch is left as it is, so she does not stand up
    // by herself.
    lockedMovement = false;
    if (gameControll) gameControll->ScreenBlood(0);
}

void PlayerController::FootStepPlay() {
    if (footSteps.size() < 2 || !AS) return;
    // With four clips the pick is 1, 2 or 3. With fewer than two there would be nothing to pick
    // from, hence the early return.
    const int picked = world().random().range(1, int(footSteps.size()));
    // Slower movement sounds quieter: a moveSpeed of 3 gives a volume of 0.5, and 1.5 gives 0.25.
    AS->volume = moveSpeed / 6;
    AS->playOneShot(footSteps[size_t(picked)]);
}

// ---- caught, hidden -----------------------------------------------------------------------------

void PlayerController::CatchPlayer(int state, std::string camHitName) {
    auto drop = [this] {
        if (gameControll && gameControll->inventory) gameControll->inventory->DropItem();
    };
    // States 1 and 3 take control away by setting locked, 2 plays the configured hit clip, and 4
    // only clears the blood from the screen. Any other value is ignored.
    switch (state) {
    case 1:
        // Ends a WaitLegsFix still running, which would otherwise change lockedMovement and the
        // screen during the catch.
        stopAllRoutines();
        drop();
        locked = true;
        // The height has to jump here: once locked is set, onPhysicsStep returns before posture,
        // and an eased change would never finish.
        setBodyHeight(normalHeight, cameraNormalOffset);
        setStanding();
        break;
    case 2:
        if (cameraAnimation) cameraAnimation->play(cameraHitAnimName);
        // Started on gameControll, so the routine belongs to that component and not to the ones
        // stopAllRoutines ends here.
        if (gameControll) gameControll->startRoutine("WaitKillAnim", gameControll->WaitKillAnim(3));
        break;
    case 3:
        // Unlike state 2, the clip name comes from the caller, so checkConfiguration has not
        // verified it.
        if (cameraAnimation) cameraAnimation->play(camHitName);
        drop();
        locked = true;
        setStanding();
        if (gameControll) gameControll->startRoutine("WaitKillAnim", gameControll->WaitKillAnim(4));
        break;
    case 4:
        if (gameControll) gameControll->ScreenBlood(0);
        break;
    default: break;
    }
}

void PlayerController::Hide(int state) {
    if (state == 1) {
        // Must come first: a WaitLegsFix left running would clear lockedMovement and let her walk
        // while hidden.
        stopAllRoutines();
        showImage(imageExitHidePlace, true);
        lockedMovement = true;
        // Only the flag is set, so posture holds the low height while the stance images and
        // moveSpeed stay unchanged.
        crouch = true;
        setBodyHeight(crouchHeight, cameraCrouchOffset);
        return;
    }
    // Any state other than 1 leaves hiding. She is raised to full height at once, without the
    // headroom test of SetCrouch.
    showImage(imageExitHidePlace, false);
    lockedMovement = false;
    setBodyHeight(normalHeight, cameraNormalOffset);
    setStanding();
}

void PlayerController::HidePlaceExit() {
    if (hidePlace) hidePlace->ExitHidePlace();
}

void PlayerController::ClampXAxis(float value) {
    if (!cameraTransform) return;
    const Vec3 e = cameraTransform->eulerAngles();
    // Look.y is not updated, so the next applyLook puts its own pitch back.
    cameraTransform->setEulerAngles({value, e.y, e.z});
}

void PlayerController::ClampYAxis(float value) {
    const Vec3 e = transform().eulerAngles();
    // The yaw lasts if clampByY changes before the next applyLook, which then starts from the
    // body's angle; otherwise Look.x replaces it.
    transform().setEulerAngles({e.x, value, e.z});
}

// ---- trigger volumes ----------------------------------------------------------------------------

void PlayerController::onTriggerEnter(Collider& other) {
    // Volumes are recognised by their object's name, so renaming "foto" or "menang" in a level
    // disconnects them.
    const std::string& name = other.object().name();
    if (name == "foto") {
        if (rumahgaib1::instance) rumahgaib1::instance->hidupkanfoto();
    } else if (name == "menang") {
        if (gameControll) gameControll->GameWin();
    }
}

void PlayerController::onTriggerExit(Collider& other) {
    // Counterpart of the "foto" branch in onTriggerEnter; leaving "menang" has no effect.
    if (other.object().name() == "foto" && rumahgaib1::instance)
        rumahgaib1::instance->matikanfoto();
}

}  // namespace samerti
