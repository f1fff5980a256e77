#pragma once
// The small house (tests/scenes/rumahkecil.json) played through the harness, with the helpers
// the ghost and interaction tests share: waking the ghost where a test wants it, putting the
// player somewhere, and an input script that turns her view onto a point.

#include <cmath>
#include <string>
#include <utility>

#include "engine/anim/AnimStateMachine.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavAgent.h"
#include "game/enemy/Enemy.h"
#include "game/player/PlayerController.h"
#include "tests/support/Scenario.h"

namespace samerti::test {

inline constexpr const char* kHouse = "tests/scenes/rumahkecil.json";
inline constexpr float kReleased = 3.2f;  // the lives screen lets the player go after 3 seconds

// The house with the player released; the ghost sleeps until wake().
struct House {
    Scenario s;

    explicit House(std::string input = {})
        : House(ScenarioOptions{.scene = kHouse, .input = std::move(input), .frameDt = 0.02f}) {}
    // Another version of the house (a scene edited by the test).
    explicit House(ScenarioOptions options) : s(std::move(options)) { s.seconds(kReleased); }

    PlayerController& player() const { return s.get<PlayerController>("Player"); }
    Enemy& ghost() const { return s.get<Enemy>("Hantu"); }
    NavAgent& agent() const { return s.get<NavAgent>("Hantu"); }
    AnimStateMachine& animator() const { return s.get<AnimStateMachine>("Hantu"); }
    Vec3 ghostAt() const { return s.find("Hantu").transform().position(); }

    // Wakes the ghost at `position` (on the floor) facing `yaw` degrees.
    Enemy& wake(Vec3 position, float yaw) const {
        SceneObject& g = s.find("Hantu");
        g.transform().setPositionAndRotation(position, Quat::euler(0, yaw, 0));
        g.setActive(true);
        return ghost();
    }

    // The same with its agent off: it stays where it is, facing where it faces, and sees and
    // hears from there.
    Enemy& wakeStill(Vec3 position, float yaw) const {
        Enemy& g = wake(position, yaw);
        agent().setEnabled(false);
        return g;
    }

    // Puts the player's body at `position` (her centre; she stands on the floor at y 1.05).
    void putPlayer(Vec3 position) const { s.find("Player").transform().setPosition(position); }

    // An input script, from now, that turns the view from where it looks onto `point` (a drag
    // with the right button, as a mouse turns it in a window).
    std::string lookAt(Vec3 point) const {
        const PlayerController& p = player();
        const Vec3 eye = p.cameraTransform->position();
        const Vec3 d = point - eye;
        const float yaw = std::atan2(d.x, d.z) * 57.29578f;
        const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
        const float perPixel = 0.1f * p.sensitivty * p.mouseSensetivity;  // degrees per pixel
        const float dx = deltaAngle(p.Look.x, yaw) / perPixel;
        const float dy = -(pitch - p.Look.y) / perPixel;
        return "0 mouse down 1\n0 mouse move " + std::to_string(int(std::lround(dx))) + " " +
               std::to_string(int(std::lround(dy))) + "\n0 mouse up 1\n";
    }

    // Turns the view onto `point`, then taps Interact.
    void interactAt(Vec3 point) {
        s.play(lookAt(point) + "0.1 tap Interact\n");
        s.seconds(0.2f);
    }
};

}  // namespace samerti::test
