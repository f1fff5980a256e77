#pragma once
// A world with input, virtual buttons and the UI (added in the host's order) and a canvas on an
// 800 x 600 screen laid out for that size.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Register.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// The target of scene event lists: Add(word) writes the word into the journal.
class Note : public Component {
public:
    static void reflect(TypeBuilder<Note>& t) { t.method("Add", &Note::Add); }
    void Add(const std::string& word) { journal().push_back(word); }
};

class UiFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    UiFixture() {
        registerUiTypes();
        Types::add<Note>("UiTestNote");
        journal().clear();
        input.setScreenSize(800, 600);
        canvas.referenceResolution = {800, 600};
    }

    // One frame; input and the virtual buttons take in what was fed in its step 1.
    void step(float dt = kDt) { world.runFrame(dt); }

    // A fixed-size rectangle centred at `center` (canvas units from the canvas's lower-left).
    UiRect& box(const std::string& name, Vec2 center, Vec2 size, Transform* parent = nullptr) {
        SceneObject& o = world.create(name, parent ? parent : &canvasObject.transform());
        UiRect& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = center;
        r.sizeDelta = size;
        return r;
    }
    // The same with an image that catches pointers.
    UiImage& image(const std::string& name, Vec2 center, Vec2 size, Transform* parent = nullptr) {
        return box(name, center, size, parent).object().add<UiImage>();
    }

    TempFolder assets;
    World world{{.assetFolder = assets.root()}};
    Input& input = world.addService<Input>();
    VirtualInput& buttons = world.addService<VirtualInput>();
    Ui& ui = world.addService<Ui>();
    SceneObject& canvasObject = world.create("Canvas");
    Canvas& canvas = canvasObject.add<Canvas>();
};

}  // namespace samerti::test
