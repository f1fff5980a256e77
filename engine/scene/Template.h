#pragma once
// Template: an object (with its children and components) written once and created many times,
// like a door or a ghost. A template file is assets/templates/NAME.json holding one object in
// the scene-file format (see SceneFile.h); create one with World::instantiate. Fields name
// templates by asset path: "objkuntikejar": "templates/kuntilanak.json".

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace samerti {

class Template {
public:
    Template(std::string file, std::shared_ptr<const nlohmann::json> object)
        : file_(std::move(file)), object_(std::move(object)) {}

    [[nodiscard]] const std::string& file() const { return file_; }  // for messages
    [[nodiscard]] const nlohmann::json& object() const { return *object_; }

private:
    std::string file_;
    std::shared_ptr<const nlohmann::json> object_;
};

}  // namespace samerti
