#pragma once
// Scene files and templates, and the builder that turns them into objects.
//
// A scene, assets/scenes/NAME.json:
//     {
//       "objects": [ OBJECT, ... ],
//       "render": { ... }            // other top-level sections belong to services
//     }
// An OBJECT:
//     {
//       "id": "door3",               // optional; how references name it: "@door3"
//       "name": "Door3", "tag": "Untagged", "layer": 0, "active": true,
//       "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//       "components": [ {"type": "Door", "enabled": true, "keyID": 1000, ...}, ... ],
//       "children": [ OBJECT, ... ]
//     }
// or an instance of a template, whose own fields may be changed per instance:
//     {
//       "template": "templates/door.json", "id": "door3", "name": "Door3",
//       "position": [...], "rotation": [...], "scale": [...], "active": true,
//       "overrides": { "Door": {"keyID": 1000}, "Handle/Lock": {"needItem": 2} }
//     }
// An override key is a component type on the instance's root, or a path of child names ending
// in a component type. Ids inside a template are its own: a reference in the template names the
// template's objects; a scene names them as "@door3/handle".
//
// Objects, children and values nest at most kMaxFileNesting lists and objects deep in a file
// (an object with its children list is two), and templates include templates at most 16 deep.
//
// Every mistake stops the build with one message naming the file, the object and the field:
// "scene rumah.json, object Door3, field keyID: expected int, got string". Nothing of a failed
// build is left behind.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"

namespace samerti {

class Assets;
class World;

class SceneBuilder {
public:
    // `file` names the source in messages: "scene rumah.json", "template templates/door.json".
    SceneBuilder(World& world, std::string file);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Builds one OBJECT (and its children) under `parent`, staged: no hook runs and nothing can
    // find it yet. Returns the object, or nullptr once an error has been found.
    SceneObject* buildObject(const nlohmann::json& object, Transform* parent = nullptr);
    // Binds every reference written so far; false on a dangling one.
    bool finish();
    // Removes everything built (after an error, or for a check).
    void discard();

    [[nodiscard]] bool failed() const { return !error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    // Every object built, parents before children, in file order.
    [[nodiscard]] const std::vector<SceneObject*>& objects() const { return objects_; }

private:
    class Reader;
    struct Deferred {
        std::string id;
        FieldReader::Bind bind;
        std::string where;                     // message prefix for a failed bind
        const Component* component = nullptr;  // whose field waits for it (none: the object's)
        std::string field;                     // which field, by name
    };

    SceneObject* build(const nlohmann::json& j, Transform* parent, const std::string& idPrefix,
                       int depth);
    SceneObject* buildInstance(const nlohmann::json& j, Transform* parent,
                               const std::string& idPrefix, int depth);
    bool readName(const nlohmann::json& j);
    bool readId(const nlohmann::json& j, std::string& id);
    bool applyTransform(const nlohmann::json& j, SceneObject& o);
    bool readComponent(const nlohmann::json& j, SceneObject& o, const std::string& idPrefix);
    bool readFields(const nlohmann::json& fields, Component& c, const std::string& idPrefix,
                    bool skipType);
    void fail(std::string message);
    [[nodiscard]] std::string where() const;

    World& world_;
    std::vector<std::string> context_;  // file, then "template ...", "object ..."
    std::string error_;
    std::vector<SceneObject*> objects_;
    std::unordered_map<std::string, SceneObject*> ids_;
    std::vector<Deferred> deferred_;
};

// Makes Assets able to load templates (assets/templates/*.json).
void registerTemplateLoader(Assets& assets);

// Reads and parses a JSON file; the failure says why (a parse error with its line and column, a
// number too large, nesting deeper than kMaxFileNesting).
[[nodiscard]] Result<std::shared_ptr<nlohmann::json>> readJsonFile(
    const std::filesystem::path& file);

}  // namespace samerti
