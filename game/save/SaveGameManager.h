#pragma once
// SaveGameManager: writes the scene's saved objects and the player's lives to save.xml in the
// data folder, and puts them back. It sits on the game controller's object; place it before the
// GameControll there, so that a loaded life count is the one the lives screen shows.
//
//   Save()   the `instance` element of every listed object that still exists, in list order,
//            then `lifes`; the file is replaced whole (a temporary file flushed and renamed
//            over it), so a crash mid-write keeps the previous save. Stores "HasSaveGame" = 1
//            and the scene's name under "SaveScene" (what the main menu's "Lanjutkan" opens).
//   Load()   reads the file and checks all of it first: the XML, the `gen` root, `lifes`, the
//            `id` of every `instance`, and every attribute each listed object's kind reads.
//            On any fault nothing changes, the file is left as it is, and the log names the
//            fault and its line. Otherwise lives are restored, every listed object whose id is
//            in the file gets its saved state (the first matching element), and every listed
//            object whose id is missing is destroyed (used-up items, opened locks).
//   Before the first frame, when the stored "LoadGame" is 1 and the file exists, Load() runs
//   and "GameLoaded!" is logged.
//
// Operations by name: Save(), Load().

#include <filesystem>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/save/ObjectSaveID.h"

namespace samerti {

class GameControll;
template <class T>
class TypeBuilder;

class SaveGameManager : public Component {
public:
    std::vector<Ref<ObjectSaveID>> objectsToSave;

    void Save();
    void Load();

    void onCreate() override;
    void onStart() override;

    static void reflect(TypeBuilder<SaveGameManager>& t);

private:
    Ref<GameControll> gameControll;  // on the same object
    std::filesystem::path path;      // <data folder>/save.xml

    void LoadSceneData(const SaveDocument& root);
    // The first instance of `root` whose id is objectsToSave[i]'s objectID.
    [[nodiscard]] const SaveElement* CheckObjectID(size_t i, const SaveDocument& root) const;
    // What is wrong with a document for this scene's objects, before any of it is applied.
    [[nodiscard]] std::string validate(const SaveDocument& root) const;
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
