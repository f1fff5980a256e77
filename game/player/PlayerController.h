#pragma once
// PlayerController: the heroine's first-person body, on the scene object named and tagged
// "Player", which also carries a CharacterMover, an AudioSource and the Inventory. The camera is
// a child whose local height and pitch are driven here.
//
// Contents: configuration, state other components read and write, operations called by name,
// hooks.
//
// When things happen:
//   every frame          canBeCatchen := grounded; then, unless locked: "Unhide" leaves the
//                        hiding place, and the look (mouse or touch deltas of this frame, once)
//                        turns the body and the camera;
//   every physics step   unless locked: movement input, the walking clip, the move with a
//                        constant fall speed and the slope correction, the fall injury, posture
//                        smoothing, and the "Crouch" and "Drop" presses. Each press acts once, in
//                        the first physics step after it is reported (a frame without a step
//                        hands it on to the next one).
//
// The look step multiplies by `sensitivty` and by `mouseSensetivity` (the stored "Sensitivity",
// 1 until the game controller hands it over). While `clampByY` is raised (hidden) the look stays
// inside the look-limit record: yaw within `clampYaxis`, pitch within `clampXaxis`; when the
// record is raised or lowered the look takes the body's yaw as it then stands, so entering and
// leaving a hiding place keep the direction the hiding place gave. While `lockedMovement` is
// raised (hidden, injured) movement input is ignored; looking still works.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vec.h"
#include "engine/physics/Layers.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AudioSource;
class CharacterMover;
class ClipPlayer;
class GameControll;
class HidePlace;
class Inventory;
class Input;
class SceneObject;
class Transform;
class UiImage;
template <class T>
class TypeBuilder;

class PlayerController : public Component {
public:
    // -- Configuration and state, in the order level authors know them --
    Ref<SceneObject> objbtnbantuan;  // the help button; hidden as soon as the player walks
    float speed = 0;                 // units per second; caps the horizontal velocity
    float minVerticalLook = 0;       // degrees, lowest camera pitch
    float maxVerticalLook = 0;       // degrees, highest camera pitch
    float gravity = 0;               // constant downward speed, units per second
    Vec2 Look;                       // accumulated yaw (x) and pitch (y), degrees
    Vec2 Move;                       // requested strafe (x) and forward (y) speed
    float sensitivty = 0;            // look sensitivity of both schemes
    bool pc = false;                 // true: keyboard and mouse; false: touch
    Ref<GameControll> gameControll;
    Ref<Inventory> inventory;  // taken from the player's own object at creation
    float walkSpeed = 0;
    float crouchSpeed = 0;
    bool locked = false;                      // frozen: no input, movement, look or posture
    bool lockedMovement = false;              // hidden or injured: movement input is ignored
    bool canBeCatchen = false;                // the mover's grounded flag, every frame
    Ref<CharacterMover> characterController;  // taken at creation
    float moveSpeed = 0;         // walkSpeed or crouchSpeed: bob speed, footstep volume
    bool playerMoving = false;   // the capsule moves faster than 0.5 units per second
    float mouseSensetivity = 1;  // the stored "Sensitivity"
    Ref<Transform> cameraTransform;
    Ref<ClipPlayer> cameraAnimation;  // plays the camera clips below
    std::string cameraHitAnimName;    // struck in the open
    std::string cameraIdleAnimName;   // standing still
    std::string cameraMoveAnimName;   // walking (head bob)
    float lerpSpeed = 10;             // rate of posture smoothing, per second
    float normalHeight = 0;           // capsule height standing
    float crouchHeight = 0;           // capsule height crouched
    float cameraNormalOffset = 0;     // camera local height standing
    float cameraCrouchOffset = 0;     // camera local height crouched
    LayerMask obstacleLayers;         // what keeps the player from standing up
    bool clampByY = false;            // look-limit record: raised while hidden
    Vec2 clampXaxis;                  // look-limit record: pitch range, degrees
    Vec2 clampYaxis;                  // look-limit record: yaw range, degrees
    float legsFixTime = 0;            // seconds of the fall injury
    bool crouch = false;
    Ref<UiImage> imageStand;          // crouch button face while standing
    Ref<UiImage> imageCrouch;         // crouch button face while crouched
    Ref<UiImage> imageExitHidePlace;  // leave-hiding-place button; enabled only while hidden
    Ref<HidePlace> hidePlace;         // the hiding place the player is in, or empty
    Ref<AudioSource> AS;              // taken at creation
    std::vector<Asset<AudioClip>> footSteps;  // at least two; the first is never played
    Asset<AudioClip> legBreakSound;

    // -- Operations --
    // Stages of being caught: 1 begins, 2 struck in the open, 3 pulled out of a hiding place
    // (camHitName: the hiding place's camera clip), 4 fades the blood; others do nothing.
    void CatchPlayer(int state, std::string camHitName);
    // 1 enters a hiding place (after HidePlace has set hidePlace); any other value leaves it.
    void Hide(int state);
    // One footstep sound, called by the walking camera clip.
    void FootStepPlay();
    // Toggles the posture; standing up needs more headroom than normalHeight.
    void SetCrouch();
    // Free space above the capsule's bottom along the body's up direction (3 when nothing is
    // within 10 units).
    [[nodiscard]] float CheckDistance() const;
    // The fall injury, as on landing after a fast fall.
    void PlayerLegsBreak();
    // The per-frame "Unhide" poll: asks the hiding place to let the player out.
    void HidePlaceExit();

    // -- Hooks --
    void onCreate() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    static void reflect(TypeBuilder<PlayerController>& t);

private:
    // Camera pitch and body yaw by name only (clip events).
    void ClampXAxis(float value);
    void ClampYAxis(float value);
    Routine WaitLegsFix();

    void readMoveInput();
    void readLookInput();
    [[nodiscard]] bool mouseTurns(const Input& input);
    void applyLook();
    void walkingState();
    void moveBody();
    void posture();
    void takeButtonPresses();
    void setStanding();
    void setCrouched();
    // Capsule height (its bottom kept in place) and camera height at once.
    void setBodyHeight(float height, float cameraOffset);
    [[nodiscard]] std::string checkConfiguration() const;

    float clampX = 0;
    float clampY = 0;
    bool legBreak = false;
    bool lookLimited_ = false;    // clampByY as the look last saw it
    bool crouchPending_ = false;  // a press reported in a frame without a physics step
    bool dropPending_ = false;
    bool leftDragTurns_ = false;  // the left button went down away from the on-screen controls
    std::int64_t pressesTakenFrame_ = -1;  // the frame whose presses a physics step took
};

}  // namespace samerti
