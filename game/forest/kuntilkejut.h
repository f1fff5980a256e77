#pragma once
// kuntilkejut: a startling apparition that needs no forest controller (a door switches it on
// after every opening or closing). Before its first frame (the first time it is switched on) it
// logs "kejut", screams, and two seconds later removes itself together with `objkunti`.

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class AudioClip;
class AudioSource;
class MeshRenderer;
class SceneObject;
template <class T>
class TypeBuilder;

class kuntilkejut : public Component {
public:
    static void reflect(TypeBuilder<kuntilkejut>& t);

    Ref<SceneObject> objkunti;  // may be empty: removed together with the apparition
    Ref<AudioSource> musik;
    Ref<MeshRenderer> m_Renderer;         // no behaviour attached
    std::vector<Asset<AudioClip>> clip_;  // 0, 1 screams

    void hapus();  // delayed: remove objkunti and itself

    void onStart() override;

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
