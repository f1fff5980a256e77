#pragma once
// Clicking the game's on-screen buttons in a scenario as the player's mouse does: a move to the
// middle of the UI object, the left button pressed and released 0.05 s later.

#include <string>

#include "engine/ui/Ui.h"
#include "engine/ui/UiRect.h"
#include "tests/support/Scenario.h"

namespace samerti::test {

// Clicks the UI object named `name` (it needs a UiRect) and plays 0.1 s.
inline void click(Scenario& s, const std::string& name) {
    const Vec2 at = s.world().service<Ui>().screenRect(s.get<UiRect>(name)).center();
    const std::string x = std::to_string(int(at.x));
    const std::string y = std::to_string(int(at.y));
    s.play("0 mouse to " + x + " " + y + "\n0 mouse down 0\n0.05 mouse up 0\n");
    s.seconds(0.1f);
}

}  // namespace samerti::test
