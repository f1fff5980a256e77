#pragma once
// scrcewektamat: the girl of the ending. She speaks (`bicara`, from the grave's ending); 13
// seconds later she walks toward `target` at `speed`, keeping her own height; the volume named
// "kotak" on her path starts the pocong's scare and she goes. Her object needs a collider and a
// kinematic Body for the volume to see her.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AudioSource;
class ClipPlayer;
class Transform;
class pocongkejut;
template <class T>
class TypeBuilder;

class scrcewektamat : public Component {
public:
    static void reflect(TypeBuilder<scrcewektamat>& t);

    Ref<pocongkejut> kontrolpocong;
    Ref<AudioSource> musik;   // her voice
    bool jalan = false;       // walking
    Ref<ClipPlayer> animasi;  // its default clip is her walk
    float speed = 1;          // units per second
    Ref<Transform> target;    // where she walks

    void bicara();         // she speaks, then walks
    void jalansekarang();  // delayed: she walks

    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
