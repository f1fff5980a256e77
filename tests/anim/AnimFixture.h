#pragma once
// A world with the Animation service over a temporary asset folder, and small components that
// clips and state machines act on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimController.h"
#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Clip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/Register.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Tintable.h"
#include "engine/scene/World.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {

// Writes down every operation a clip event calls on it.
class Listener : public Component {
public:
    std::vector<std::string> heard;

    void Footstep() { heard.push_back("step"); }
    void Note(const std::string& text) { heard.push_back(text); }
    void Count(int n) { heard.push_back("count " + std::to_string(n)); }
    void Level(float v) { heard.push_back("level " + std::to_string(v)); }
    void Pair(int, int) { heard.push_back("pair"); }
    void Vanish() { world().destroyNow(object()); }

    static void reflect(TypeBuilder<Listener>& t) {
        t.method("Footstep", &Listener::Footstep)
            .method("Note", &Listener::Note)
            .method("Count", &Listener::Count)
            .method("Level", &Listener::Level)
            .method("Pair", &Listener::Pair)
            .method("Vanish", &Listener::Vanish);
    }
};

// Stands in for a UI image: a colour that clips tint.
class Swatch : public Component, public Tintable {
public:
    Color colour = Color::white();
    [[nodiscard]] Color tint() const override { return colour; }
    void setTint(Color c) override { colour = c; }
};

class AnimWorld : public ::testing::Test {
protected:
    AnimWorld() {
        registerAnimTypes();
        Types::add<Listener>("AnimTestListener");
        world.addService<Animation>();
    }
    template <class T>
    Asset<T> load(const std::string& path) {
        Result<Asset<T>> asset = world.assets().load<T>(path);
        EXPECT_TRUE(asset) << asset.error();
        return asset ? *asset : Asset<T>();
    }
    // Writes clips/NAME.json and loads it.
    Asset<Clip> clip(const std::string& name, const std::string& json) {
        assets.write("clips/" + name + ".json", json);
        return load<Clip>("clips/" + name + ".json");
    }
    void frames(int count, float seconds) {
        for (int i = 0; i < count; ++i) world.runFrame(seconds);
    }

    TempFolder assets;
    World world{{.assetFolder = assets.root()}};
};

}  // namespace samerti::test
