/*
 * Turns parsed JSON into staged objects by recursive descent, then links them in a second pass.
 * build() creates an object, its components and its children, and hands any node with a "template"
 * key to buildInstance(), which builds the template's object through build() again and lays the
 * instance's own values over it. References to ids are queued while fields are read and bound in
 * finish(), so they may point forward in the file. The first error sticks and stops everything
 * after it; the caller then uses discard() to remove what was built.
 */
#include "engine/scene/SceneFile.h"

#include <fstream>
#include <sstream>

#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

// Counts template inclusions, not child levels: build() passes depth on unchanged to children and
// only buildInstance() adds one. Instances at depths 0 to 15 load and one at depth 16 is refused,
// which is what ends a template that includes itself.
constexpr int kMaxTemplateDepth = 16;

// One list serves both kinds of object, and each builder then refuses the keys that belong to the
// other: build() rejects "overrides", buildInstance() rejects "components" and "children".
const char* const kObjectKeys[] = {"id",         "name",     "tag",      "layer",
                                   "active",     "position", "rotation", "scale",
                                   "components", "children", "template", "overrides"};

bool isObjectKey(const std::string& key) {
    for (const char* k : kObjectKeys)
        if (key == k) return true;
    return false;
}

}  // namespace

// Reads one field's value, collecting the first error and the deferred references.
class SceneBuilder::Reader : public FieldReader {
public:
    Reader(SceneBuilder& builder, std::string idPrefix, std::string field,
           const Component* component = nullptr)
        : builder_(builder),
          idPrefix_(std::move(idPrefix)),
          field_(std::move(field)),
          component_(component) {}

    // Keeps the first message only, together with the field path as it stands at that moment,
    // since later pops would shorten it.
    void fail(std::string message) override {
        if (!error_.empty()) return;
        error_ = "field " + fieldPath() + ": " + message;
    }
    bool failed() const override { return !error_.empty(); }
    // The prefix makes the id local to its template: "handle" read inside instance door3 is queued
    // as "door3/handle". The location text is built now because context_ will have been unwound by
    // the time finish() binds.
    void defer(std::string id, Bind bind) override {
        builder_.deferred_.push_back({idPrefix_ + id, std::move(bind),
                                      builder_.where() + ", field " + fieldPath(), component_,
                                      field_});
    }
    Assets* assets() override { return &builder_.world_.assets(); }
    void push(std::string segment) override { segments_.push_back(std::move(segment)); }
    void pop() override { segments_.pop_back(); }

    const std::string& error() const { return error_; }

private:
    // Segments are joined with nothing between them, so each one must bring its own punctuation.
    std::string fieldPath() const {
        std::string path = field_;
        for (const std::string& s : segments_) path += s;
        return path;
    }

    SceneBuilder& builder_;
    std::string idPrefix_;
    std::string field_;
    const Component* component_;
    std::vector<std::string> segments_;
    std::string error_;
};

// The file name is the bottom entry of context_ and is never popped, so every message starts with
// it.
SceneBuilder::SceneBuilder(World& world, std::string file) : world_(world) {
    context_.push_back(std::move(file));
}

SceneBuilder::~SceneBuilder() = default;

// Must be called before context_ is popped, because the location is taken from it here. Failing
// paths return without popping; that does no harm, as the stored error blocks any further
// building.
void SceneBuilder::fail(std::string message) {
    if (error_.empty()) error_ = where() + (message.empty() ? "" : ": " + message);
}

std::string SceneBuilder::where() const {
    std::string w;
    for (const std::string& part : context_) w += (w.empty() ? "" : ", ") + part;
    return w;
}

SceneObject* SceneBuilder::buildObject(const nlohmann::json& object, Transform* parent) {
    if (failed()) return nullptr;
    return build(object, parent, "", 0);
}

SceneObject* SceneBuilder::build(const nlohmann::json& j, Transform* parent,
                                 const std::string& idPrefix, int depth) {
    if (!j.is_object()) {
        fail("an object must be a JSON object, got " + jsonKindName(j));
        return nullptr;
    }
    // Decided before anything else is read, since an instance follows different key rules and gets
    // its object from the template.
    if (j.contains("template")) return buildInstance(j, parent, idPrefix, depth);

    std::string id;
    // Checked before the object's label is pushed, so a bad name or id is reported against the
    // enclosing context.
    if (!readName(j) || !readId(j, id)) return nullptr;
    std::string name = j.contains("name") ? j["name"].get<std::string>() : std::string();
    if (name.empty()) name = id.empty() ? "Object" : id;
    context_.push_back("object " + name);

    for (const auto& [key, value] : j.items())
        if (!isObjectKey(key) || key == "overrides") {
            fail("unknown field '" + key + "'");
            return nullptr;
        }

    // Recorded as soon as it exists, so that discard() also covers an object whose later fields
    // fail. This order also puts parents before their children in objects_.
    SceneObject& o = world_.makeObject(name, parent, true);
    objects_.push_back(&o);
    // Ids need to be unique only within their prefix: "door3/handle" and "door4/handle" can stand
    // side by side, while a second "handle" under the same prefix fails.
    if (!id.empty() && !ids_.emplace(idPrefix + id, &o).second) {
        fail("id '" + id + "' is used twice");
        return nullptr;
    }
    if (!applyTransform(j, o)) return nullptr;

    if (j.contains("components")) {
        if (!j["components"].is_array()) {
            fail("field components: expected a list");
            return nullptr;
        }
        for (const auto& c : j["components"])
            if (!readComponent(c, o, idPrefix)) return nullptr;
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) {
            fail("field children: expected a list");
            return nullptr;
        }
        for (const auto& child : j["children"])
            if (!build(child, &o.transform(), idPrefix, depth)) return nullptr;
    }
    context_.pop_back();
    return &o;
}

bool SceneBuilder::readName(const nlohmann::json& j) {
    if (!j.contains("name") || j["name"].is_string()) return true;
    fail("field name: expected string, got " + jsonKindName(j["name"]));
    return false;
}

bool SceneBuilder::readId(const nlohmann::json& j, std::string& id) {
    if (!j.contains("id")) return true;
    if (!j["id"].is_string() || j["id"].get<std::string>().empty()) {
        fail("field id: expected a non-empty string");
        return false;
    }
    id = j["id"].get<std::string>();
    return true;
}

bool SceneBuilder::applyTransform(const nlohmann::json& j, SceneObject& o) {
    // A missing key counts as success and leaves the value as it was.
    auto readField = [&](const char* key, auto& value) {
        if (!j.contains(key)) return true;
        Reader r(*this, "", key);
        FieldCodec<std::remove_reference_t<decltype(value)>>::read(j[key], value, r);
        if (r.failed()) fail(r.error());
        return !r.failed();
    };
    // Starting from the object's current values lets the same code serve instances: one that gives
    // only a position keeps its template's rotation, scale, tag and the rest. Nothing is written
    // back until every field has been read and checked.
    std::string tag = o.tag();
    int layer = o.layer();
    bool active = o.activeSelf();
    Vec3 position = o.transform().localPosition();
    Vec3 scale = o.transform().localScale();
    Quat rotation = o.transform().localRotation();
    if (!readField("tag", tag) || !readField("layer", layer) || !readField("active", active) ||
        !readField("position", position) || !readField("rotation", rotation) ||
        !readField("scale", scale))
        return false;
    // setLayer() would quietly clamp 40 to 31, so the range is checked here to turn it into an
    // error.
    if (layer < 0 || layer > 31) {
        fail("field layer: expected 0 to 31, got " + std::to_string(layer));
        return false;
    }
    o.setTag(tag);
    o.setLayer(layer);
    // Set directly because setActive() would have the World refresh activity while the object is
    // still staged.
    o.activeSelf_ = active;
    o.transform().setLocalPosition(position);
    o.transform().setLocalRotation(rotation);
    o.transform().setLocalScale(scale);
    return true;
}

bool SceneBuilder::readComponent(const nlohmann::json& j, SceneObject& o,
                                 const std::string& idPrefix) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        fail(R"(a component must be {"type": "Name", ...fields})");
        return false;
    }
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = Types::find(typeName);
    if (!type) {
        fail("unknown component '" + typeName + "'");
        return false;
    }
    Component* c = type->canCreate() ? o.add(*type) : nullptr;
    if (!c) {
        fail("component '" + typeName + "' cannot be created (abstract: name one of its kinds)");
        return false;
    }
    return readFields(j, *c, idPrefix, true);
}

// skipType is true for an entry of a components list, where "type" names the component. In
// overrides the key already names it, so "type" is looked up there like any other field.
bool SceneBuilder::readFields(const nlohmann::json& fields, Component& c,
                              const std::string& idPrefix, bool skipType) {
    context_.push_back("component " + c.type().name());
    for (const auto& [key, value] : fields.items()) {
        if (skipType && key == "type") continue;
        // Handled apart from the reflected fields and written straight to the flag.
        if (key == "enabled") {
            if (!value.is_boolean()) {
                fail("field enabled: expected bool, got " + jsonKindName(value));
                return false;
            }
            c.enabled_ = value.get<bool>();
            continue;
        }
        const FieldInfo* field = c.type().field(key);
        if (!field) {
            fail("unknown field '" + key + "'");
            return false;
        }
        // A value set again (an instance overriding its template) replaces the template's: the
        // references the template's value was waiting for go with it.
        std::erase_if(deferred_, [&, &name = key](const Deferred& d) {
            // Entries with no component belong to an object's own fields and never match. Left in
            // the queue, the template's reference would be bound in finish() on top of the
            // instance's value.
            return d.component == &c && d.field == name;
        });
        Reader reader(*this, idPrefix, key, &c);
        field->read(c, value, reader);
        if (reader.failed()) {
            fail(reader.error());
            return false;
        }
    }
    context_.pop_back();
    return true;
}

SceneObject* SceneBuilder::buildInstance(const nlohmann::json& j, Transform* parent,
                                         const std::string& idPrefix, int depth) {
    // Named in messages by its name, else its id, before either is known to be well-formed.
    const auto stringAt = [&j](const char* key) {
        return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
    };
    std::string label = stringAt("name");
    if (label.empty()) label = stringAt("id");
    if (label.empty()) label = "instance";
    if (!readName(j)) return nullptr;
    context_.push_back("object " + label);
    for (const auto& [key, value] : j.items())
        if (!isObjectKey(key) || key == "components" || key == "children") {
            fail("unknown field '" + key +
                 "' (a template instance takes template, id, name, tag, "
                 "layer, active, position, rotation, scale and overrides)");
            return nullptr;
        }
    if (!j["template"].is_string()) {
        fail("field template: expected an asset path");
        return nullptr;
    }
    // Tested before the template is loaded, so a cycle stops here instead of recursing without
    // end.
    if (depth >= kMaxTemplateDepth) {
        fail("templates nest more than " + std::to_string(kMaxTemplateDepth) +
             " deep (does a template include itself?)");
        return nullptr;
    }
    Result<Asset<Template>> loaded =
        world_.assets().load<Template>(j["template"].get<std::string>());
    if (!loaded) {
        fail("field template: " + loaded.error());
        return nullptr;
    }
    const Asset<Template> tmpl = std::move(*loaded);
    std::string id;
    if (!readId(j, id)) return nullptr;
    // With id door3 the template's ids start with "door3/", and a nested instance adds its own
    // part, as in "door3/lock/". Without an id the number of objects built so far stands in, for
    // example "#5/"; it grows with each instance, so two unnamed siblings do not share a prefix.
    const std::string innerPrefix =
        idPrefix + (id.empty() ? "#" + std::to_string(objects_.size()) : id) + "/";

    context_.push_back("template " + tmpl->file());
    SceneObject* root = build(tmpl->object(), parent, innerPrefix, depth + 1);
    if (!root) return nullptr;
    context_.pop_back();

    // Registered under the outer prefix, beside any id the template gives its own root: the same
    // object can be found as both "door3" and "door3/root".
    if (!id.empty() && !ids_.emplace(idPrefix + id, root).second) {
        fail("id '" + id + "' is used twice");
        return nullptr;
    }
    // Only a given name replaces the template's. If it is an empty string, label has already
    // fallen back to the id or "instance".
    if (j.contains("name")) root->setName(label);
    if (!applyTransform(j, *root)) return nullptr;

    if (j.contains("overrides")) {
        const nlohmann::json& overrides = j["overrides"];
        if (!overrides.is_object()) {
            fail("field overrides: expected {\"Component\": {fields}, \"Child/Component\": ...}");
            return nullptr;
        }
        for (const auto& [key, fields] : overrides.items()) {
            // Splits at the last slash: "Handle/Lock" gives path "Handle" and type "Lock", while
            // "Door" gives an empty path, meaning the root.
            const size_t slash = key.rfind('/');
            const std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
            const std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
            Transform* at = path.empty() ? &root->transform() : root->transform().find(path);
            if (!at) {
                fail("overrides '" + key + "': the template has no child " + path);
                return nullptr;
            }
            const TypeInfo* type = Types::find(typeName);
            // Finds the first component of this type or a type derived from it, so a second one on
            // the same object cannot be reached by an override.
            Component* c = type ? at->object().tryGet(*type) : nullptr;
            if (!c) {
                fail("overrides '" + key + "': " + at->object().name() + " has no component " +
                     typeName);
                return nullptr;
            }
            if (!fields.is_object()) {
                fail("overrides '" + key + "': expected an object of fields");
                return nullptr;
            }
            // Uses the outer prefix, so a reference in an override names objects of the file that
            // holds the instance, not of the template.
            if (!readFields(fields, *c, idPrefix, false)) return nullptr;
        }
    }
    context_.pop_back();
    return root;
}

// Call once all objects are built, since an id missing from ids_ at this point counts as dangling.
// Binding stops at the first problem; a bind reports success with an empty string.
bool SceneBuilder::finish() {
    if (failed()) return false;
    for (Deferred& d : deferred_) {
        auto it = ids_.find(d.id);
        if (it == ids_.end()) {
            error_ = d.where + ": no object has the id '" + d.id + "'";
            return false;
        }
        if (std::string problem = d.bind(*it->second); !problem.empty()) {
            error_ = d.where + ": " + problem;
            return false;
        }
    }
    deferred_.clear();
    // What a level must supply, asked of each component once everything it names is bound.
    for (SceneObject* object : objects_)
        for (const auto& component : object->components())
            if (std::string problem = component->type().checkConfiguration(*component);
                !problem.empty()) {
                // After successful builds context_ is back to the file alone, so the object and
                // component are added by hand.
                error_ = where() + ", object " + object->name() + ", component " +
                         component->type().name() + ": " + problem;
                return false;
            }
    return true;
}

// The error is kept, so error() can still be read afterwards and a failed builder stays failed.
void SceneBuilder::discard() {
    world_.discardStaged(objects_);
    objects_.clear();
    ids_.clear();
    deferred_.clear();
}

Result<std::shared_ptr<nlohmann::json>> readJsonFile(const std::filesystem::path& file) {
    // A folder opens as a stream on this platform, and reading it throws.
    std::error_code ec;
    // The error_code overload does not throw; if the check itself fails it gives false, and the
    // open below reports the problem.
    if (std::filesystem::is_directory(file, ec)) return fail("is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::shared_ptr<nlohmann::json> doc;
    try {
        doc = std::make_shared<nlohmann::json>(nlohmann::json::parse(in));
    } catch (const nlohmann::json::exception& e) {
        // e.what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        // or, for a number beyond a double, "[json.exception.out_of_range.406] number overflow
        // parsing '1e999'".
        std::string what = e.what();
        const size_t at = what.find("] ");
        return fail("is not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 2)));
    }
    // Walking, copying and printing a value recurse: refuse what nests deeper than any content
    // needs before anything else looks at it.
    if (jsonDepth(*doc, kMaxFileNesting) > kMaxFileNesting)
        return fail("nests deeper than " + std::to_string(kMaxFileNesting) +
                    " lists and objects (is it generated by mistake?)");
    return doc;
}

void registerTemplateLoader(Assets& assets) {
    assets.setLoader<Template>(
        [](const std::filesystem::path& file) -> Result<std::shared_ptr<const Template>> {
            auto object = readJsonFile(file);
            if (!object) return object.failure();
            if (!(*object)->is_object()) return fail("must hold one object");
            // Keeps just the last folder and the file name for messages:
            // assets/templates/door.json becomes "templates/door.json".
            const std::string label = (file.parent_path().filename() / file.filename()).string();
            return std::make_shared<Template>(label, std::move(*object));
        });
}

}  // namespace samerti
