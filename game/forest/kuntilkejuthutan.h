#pragma once
// kuntilkejuthutan: the forest's startling apparition, created by the startle timer. It screams
// and vibrates, and half a second later vanishes and starts the startle timer again; created
// while a kuntilanak is present it removes itself silently and starts nothing.

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AudioClip;
class AudioSource;
class MeshRenderer;
class SceneObject;
class kontrolhutan;
template <class T>
class TypeBuilder;

class kuntilkejuthutan : public Component {
public:
    static void reflect(TypeBuilder<kuntilkejuthutan>& t);

    Ref<kontrolhutan> playerhutan;  // taken at creation from "Player"
    Ref<SceneObject> objkunti;      // may be empty: removed together with the apparition
    Ref<AudioSource> musik;
    Ref<MeshRenderer> m_Renderer;         // no behaviour attached
    std::vector<Asset<AudioClip>> clip_;  // 0, 1 screams

    void hapus();  // delayed: vanish and start the startle timer

    void onStart() override;

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
