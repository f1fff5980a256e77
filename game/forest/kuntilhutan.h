#pragma once
// kuntilhutan: the chasing kuntilanak of the forest, created by the forest controller's chase
// timer. At creation it registers with the controller on "Player" (or removes itself when a
// kuntilanak is already present), screams, and a second later asks for the first verse of
// recitation 1. It walks after the player on its own height, stops within 0.6 units, and tells
// the controller whether a recitation is possible (closer than 25 units). Each correct step
// (kenabaca) hurts it for 4 seconds; the reaction that finds its third hit removes it and
// starts the chase timer again. The grave prayer (`bacadoa`) removes it at once.

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AudioClip;
class AudioSource;
class ClipPlayer;
class MeshRenderer;
class SceneObject;
class Transform;
class kontrolhutan;
template <class T>
class TypeBuilder;

class kuntilhutan : public Component {
public:
    static void reflect(TypeBuilder<kuntilhutan>& t);

    int berapahit = 0;                    // hits received
    Ref<kontrolhutan> playerhutan;        // taken at creation from "Player"
    Ref<ClipPlayer> animasi;              // "jalan", "sakit"
    Ref<Transform> player;                // taken at creation from "Player"
    float speed = 0;                      // units per second
    Ref<SceneObject> objkunti;            // no behaviour attached
    Ref<AudioSource> musik;               // plays the ghost's sounds
    Ref<MeshRenderer> m_Renderer;         // no behaviour attached
    bool kenaserang = false;              // reacting to a hit: stands still
    std::vector<Asset<AudioClip>> clip_;  // 0, 1 screams; 2 pain

    void kenabaca();    // a correct verse step hit it
    void putarsuara();  // delayed: the first verse, sound muted
    void kenafalse();   // delayed: the end of a hit's reaction

    void onStart() override;
    void onFrame() override;

private:
    void cekkuntil();
    void kejut();
    void ikutiplayer();
    void kalah();
    void playClip(size_t index);
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
