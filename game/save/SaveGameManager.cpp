/*
 * Saves the listed objects and the life count to one file and restores them from it. `onCreate`
 * finds the path and the life counter, and `onStart` loads when the settings ask for it. Loading
 * reads the text, parses it and validates it against the listed objects before `LoadSceneData`
 * changes anything, so a faulty file leaves the scene as it was. Objects and elements are matched
 * by `objectID`, and a listed object without an element is destroyed.
 */
#include "game/save/SaveGameManager.h"

#include <set>

#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/app/WholeFile.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/World.h"
#include "game/flow/GameControll.h"
#include "game/flow/MainMenu.h"
#include "game/save/SaveValues.h"

namespace samerti {

void SaveGameManager::onCreate() {
    gameControll = object().tryGet<GameControll>();
    // Without an `App` service the path keeps the value it had.
    if (App* app = world().tryService<App>()) path = app->dataFolder() / MainMenu::kSaveFileName;
}

void SaveGameManager::onStart() {
    Settings* settings = world().tryService<Settings>();
    // The kind is tested first, so `getInt` is called only on a setting that holds an int.
    if (!settings || settings->kindOf("LoadGame") != SettingKind::Int ||
        settings->getInt("LoadGame") != 1)
        return;
    // The error code overload does not throw; a failed query counts as no file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    Load();
    Log::info("GameLoaded!");
}

void SaveGameManager::Save() {
    SaveDocument document;
    // Empty entries and objects whose kind is outside 0-5 add no element.
    for (const Ref<ObjectSaveID>& entry : objectsToSave)
        if (entry)
            if (std::optional<SaveElement> element = entry->GetElement())
                document.instances.push_back(std::move(*element));
    document.lifes = gameControll ? gameControll->lifeCount : 0;

    if (Result<void> written = replaceWholeFile(path, writeSaveText(document)); !written) {
        Log::error("save: cannot write " + path.string() + " (" + written.error() +
                   "); the previous save is kept");
        return;
    }
    // The settings change only after the file was written, so a failed save does not announce a
    // save game or alter the recorded scene.
    if (Settings* settings = world().tryService<Settings>()) {
        settings->setInt("HasSaveGame", 1);
        settings->setString(MainMenu::kSaveSceneKey, world().scenes().activeName());
    }
    Log::info(path.string());
}

void SaveGameManager::Load() {
    Result<std::optional<std::string>> text = readWholeFile(path);
    if (!text) {
        Log::error("save: cannot read " + path.string() + " (" + text.error() +
                   "); nothing was loaded");
        return;
    }
    // Three outcomes are kept apart: a read error was handled above, an empty optional means there
    // is no file, and an empty string would still go to the parser.
    if (!*text) {
        Log::info("Save file not found!");
        return;
    }
    Result<SaveDocument> document = readSaveText(**text);
    // `validate` runs only on a parsed document; otherwise the parser's own message becomes the
    // fault.
    std::string fault = document ? validate(*document) : document.error();
    if (!fault.empty()) {
        Log::error("save: " + path.string() + ": " + fault +
                   "; nothing was loaded and the file is kept");
        return;
    }
    LoadSceneData(*document);
}

std::string SaveGameManager::validate(const SaveDocument& root) const {
    // Every instance is searched by id, so each one must have a readable id.
    for (const SaveElement& element : root.instances) {
        const std::string* id = element.find("id");
        if (!id) return "line " + std::to_string(element.line) + ": an instance without 'id'";
        if (!savevalues::parseInt(*id))
            return "line " + std::to_string(element.line) +
                   ": attribute 'id': expected an int, got '" + *id + "'";
    }
    for (size_t i = 0; i < objectsToSave.size(); ++i) {
        if (!objectsToSave[i]) continue;
        const SaveElement* element = CheckObjectID(i, root);
        if (!element) continue;
        if (std::string problem = objectsToSave[i]->checkElement(*element); !problem.empty())
            return "line " + std::to_string(element->line) + ": object " +
                   std::to_string(objectsToSave[i]->objectID) + ": " + problem;
    }
    return "";
}

// Expects a document that passed `validate`, as `applyElement` does no checking of its own.
void SaveGameManager::LoadSceneData(const SaveDocument& root) {
    Log::info(std::to_string(root.lifes));
    if (gameControll) gameControll->lifeCount = root.lifes;
    for (size_t i = 0; i < objectsToSave.size(); ++i) {
        ObjectSaveID* entry = objectsToSave[i].get();
        if (!entry) continue;
        // If objects 3 and 7 are listed and the file holds only 3, object 3 is restored and 7 is
        // destroyed. An element whose id no listed object has is ignored.
        if (const SaveElement* element = CheckObjectID(i, root)) entry->applyElement(*element);
        else world().destroy(entry->object());
    }
}

// Entry `i` must not be empty; both callers test that first. The first matching element wins, and
// since both callers search here, the element applied is the one that was checked. The pointer is
// valid only while `root` lives unchanged.
const SaveElement* SaveGameManager::CheckObjectID(size_t i, const SaveDocument& root) const {
    const int wanted = objectsToSave[i]->objectID;
    for (const SaveElement& element : root.instances)
        if (const std::string* id = element.find("id"); id && savevalues::parseInt(*id) == wanted)
            return &element;
    return nullptr;
}

std::string SaveGameManager::checkConfiguration() const {
    if (!object().tryGet<GameControll>())
        return "field objectsToSave: the save manager belongs on the object of the GameControll "
               "whose lives it saves";
    std::set<int> seen;
    for (size_t i = 0; i < objectsToSave.size(); ++i) {
        if (!objectsToSave[i]) return requireSet("objectsToSave[" + std::to_string(i) + "]", false);
        // `insert` reports false in `second` for a number already seen: ids 3, 7, 3 fail at index
        // 2. Two objects sharing a number would both be given the same element on load.
        if (!seen.insert(objectsToSave[i]->objectID).second)
            return "field objectsToSave[" + std::to_string(i) + "]: object '" +
                   objectsToSave[i]->object().name() + "' has objectID " +
                   std::to_string(objectsToSave[i]->objectID) +
                   ", which another saved object of this scene already has";
    }
    return "";
}

// `Save` and `Load` are registered as methods so they can be called by name.
void SaveGameManager::reflect(TypeBuilder<SaveGameManager>& t) {
    t.field("objectsToSave", &SaveGameManager::objectsToSave)
        .check(&SaveGameManager::checkConfiguration)
        .method("Save", &SaveGameManager::Save)
        .method("Load", &SaveGameManager::Load);
}

}  // namespace samerti
