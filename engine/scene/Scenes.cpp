/*
 * Carries one scene switch at a time, from a name or file to a running scene. A request becomes a
 * Pending record; prepare() reads its document, checks the sections and builds objects through a
 * SceneBuilder, and activate() then replaces the old scene with them. The old scene is untouched
 * until activate(), so a failure in prepare() only costs the staged objects. endFrame() drives
 * load() and loadAsync(), the latter in slices, while loadNow() and loadFileNow() do both steps at
 * once. The two checks use a local Pending and leave pending_ alone.
 */
#include "engine/scene/Scenes.h"

#include <future>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

// Top-level objects a background load builds per frame.
constexpr size_t kObjectsPerSlice = 256;

// Built on first use, so a registration made during static initialisation still finds a
// constructed map.
std::map<std::string, Scenes::SectionCheck, std::less<>>& sectionChecks() {
    static std::map<std::string, Scenes::SectionCheck, std::less<>> checks;
    return checks;
}

// The name is pasted into a path, so separators and dots are refused: "../x" and "cave.json" both
// fail. The cast matters because isalnum is undefined for negative char values.
bool validSceneName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Holds either a document or an error; an empty doc is what prepare() takes as failure.
struct Parsed {
    std::shared_ptr<nlohmann::json> doc;
    std::string error;
};

// May run on another thread, so it works from its arguments alone and touches no Scenes or World
// state.
Parsed parseScene(const std::filesystem::path& file, const std::string& label) {
    Parsed p;
    auto read = readJsonFile(file);
    if (!read) {
        p.error = label + " " + read.error();
        return p;
    }
    p.doc = std::move(*read);
    // The contains() test must come before the [] access, which on a non-const object would insert
    // a null "objects" entry.
    if (!p.doc->is_object() || !p.doc->contains("objects") || !(*p.doc)["objects"].is_array()) {
        p.error = label + ": expected {\"objects\": [...]}";
        p.doc.reset();
    }
    return p;
}

}  // namespace

struct Scenes::Pending {
    std::string name;
    std::string label;              // "scene NAME.json"
    std::filesystem::path file;     // when named by its path rather than by its name
    std::shared_ptr<SceneLoad> op;  // null for a switch at the end of this frame
    // Comes from std::async, so destroying a Pending whose parse is still running waits for that
    // thread.
    std::future<Parsed> parsing;
    std::shared_ptr<nlohmann::json> doc;
    std::unique_ptr<SceneBuilder> builder;
    size_t next = 0;  // next top-level object to build
    bool built = false;
    std::int64_t builtFrame = 0;
};

Scenes::Scenes(World& world) : world_(world) {}

// An unfinished load still owns staged objects, which are handed back here.
Scenes::~Scenes() {
    if (pending_ && pending_->builder) pending_->builder->discard();
}

// Registering a name again replaces its earlier check.
void Scenes::registerSection(std::string name, SectionCheck check) {
    sectionChecks()[std::move(name)] = check;
}

// The pointer leads into activeSections_, which activate() replaces, so it must not be kept across
// a scene switch. It is null before the first scene.
const nlohmann::json* Scenes::section(std::string_view name) const {
    if (!activeSections_) return nullptr;
    auto it = activeSections_->find(name);
    return it == activeSections_->end() ? nullptr : &*it;
}

namespace {

// Stops at the first problem. An unregistered key is an error too, so services must register their
// sections before a scene is loaded.
std::string checkSections(const nlohmann::json& doc, const std::string& label) {
    for (const auto& [key, value] : doc.items()) {
        if (key == "objects") continue;
        auto it = sectionChecks().find(key);
        if (it == sectionChecks().end()) return label + ": unknown section '" + key + "'";
        if (std::string problem = it->second(value); !problem.empty())
            return label + ", section " + key + ": " + problem;
    }
    return {};
}

}  // namespace

void Scenes::addSceneFolder(std::filesystem::path folder) {
    sceneFolders_.push_back(std::move(folder));
}

Result<std::filesystem::path> Scenes::sceneFile(const std::string& name) const {
    if (!validSceneName(name)) return fail("not a scene name");
    Result<std::filesystem::path> file = world_.assets().resolve("scenes/" + name + ".json");
    if (!file) return file;
    // With an error_code, a path that cannot be examined counts as missing and the search goes on,
    // instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(*file, ec)) return file;
    std::string searched = (world_.assets().root() / "scenes").string();
    for (const std::filesystem::path& folder : sceneFolders_) {
        std::filesystem::path extra = folder / (name + ".json");
        if (std::filesystem::is_regular_file(extra, ec)) return extra;
        searched += ", " + folder.string();
    }
    return fail("no such scene in " + searched);
}

void Scenes::load(std::string_view name) {
    // A newer request replaces an unfinished one, whose staged objects must be discarded first.
    if (pending_ && pending_->builder) pending_->builder->discard();
    pending_ = std::make_unique<Pending>();
    pending_->name = std::string(name);
    pending_->label = "scene " + std::string(name) + ".json";
}

std::shared_ptr<SceneLoad> Scenes::loadAsync(std::string_view name) {
    load(name);
    Pending& p = *pending_;
    p.op = std::make_shared<SceneLoad>();
    p.op->name_ = p.name;
    Result<std::filesystem::path> file = sceneFile(p.name);
    if (file) {
        // Reading and parsing go to another thread; building stays on the main thread.
        p.parsing = std::async(std::launch::async, parseScene, *file, p.label);
        return p.op;
    }
    // Only recorded here; the next endFrame() logs it and marks the operation done, so failed()
    // turns true before isDone().
    p.op->error_ = p.label + ": " + file.error();
    return p.op;
}

bool Scenes::loadNow(std::string_view name) {
    load(name);
    return finishNow();
}

// Needs pending_ to be set; both callers run load() first.
bool Scenes::finishNow() {
    Pending& p = *pending_;
    std::string error;
    const bool built = prepare(p, error);
    if (built) activate(p);
    else Log::error(error);
    pending_.reset();
    return built;
}

Result<void> Scenes::check(std::string_view name) {
    Pending p;
    p.name = std::string(name);
    p.label = "scene " + p.name + ".json";
    return checkPending(p);
}

Result<void> Scenes::checkFile(const std::filesystem::path& file, std::string label) {
    Pending p;
    p.name = file.stem().string();
    p.label = "scene " + std::move(label);
    p.file = file;
    return checkPending(p);
}

Result<void> Scenes::checkPending(Pending& p) {
    std::string error;
    if (!prepare(p, error)) return fail(error);
    // Only success leaves objects to discard, as prepare() cleans up after its own failures.
    p.builder->discard();
    return ok();
}

bool Scenes::loadFileNow(const std::filesystem::path& file, std::string label) {
    load(file.stem().string());
    Pending& p = *pending_;
    p.label = "scene " + std::move(label);
    p.file = file;
    return finishNow();
}

// Reads (or collects the background parse of) the file and builds what is left of it.
bool Scenes::prepare(Pending& p, std::string& error, size_t maxObjects) {
    // Entered until a document is accepted; later slices skip straight to building.
    if (!p.doc) {
        Parsed parsed;
        if (p.parsing.valid()) {
            // Waits if the parse is still running.
            parsed = p.parsing.get();
        } else if (!p.file.empty()) {
            parsed = parseScene(p.file, p.label);
        } else {
            Result<std::filesystem::path> file = sceneFile(p.name);
            if (!file) {
                error = p.label + ": " + file.error();
                return false;
            }
            parsed = parseScene(*file, p.label);
        }
        if (!parsed.doc) {
            error = parsed.error;
            return false;
        }
        // Checked before the builder exists, so a refusal here has nothing to discard.
        if (std::string problem = checkSections(*parsed.doc, p.label); !problem.empty()) {
            error = problem;
            return false;
        }
        p.doc = std::move(parsed.doc);
        p.builder = std::make_unique<SceneBuilder>(world_, p.label);
    }
    const nlohmann::json& objects = (*p.doc)["objects"];
    // With 600 objects and slices of 256, end is 256, 512, then 600. The SIZE_MAX limit is used
    // only while next is 0, since the sum would otherwise wrap.
    const size_t end = std::min(objects.size(), p.next + maxObjects);
    for (; p.next < end; ++p.next)
        if (!p.builder->buildObject(objects[p.next])) break;
    // finish() runs once, in the call that reaches the last object; an empty scene gets there
    // immediately.
    if (p.builder->failed() || (p.next == objects.size() && !p.builder->finish())) {
        error = p.builder->error();
        p.builder->discard();
        return false;
    }
    // Returning true means no error so far; built tells whether the scene is complete.
    p.built = p.next == objects.size();
    return true;
}

void Scenes::activate(Pending& p) {
    world_.notifySceneUnloading();
    world_.unloadScene();
    // Name and sections change after the old scene is unloaded and before the new objects are
    // awakened, so each side sees its own scene's data.
    activeName_ = p.name;
    activeSections_ = std::make_unique<nlohmann::json>(*p.doc);
    activeSections_->erase("objects");
    const std::vector<SceneObject*> objects = p.builder->objects();
    world_.commitStaged(objects);
    world_.awaken(objects);
    world_.notifySceneLoaded();
    Log::info("scene " + p.name + " loaded");
}

void Scenes::endFrame() {
    if (!pending_) return;
    Pending& p = *pending_;
    // Only a file lookup that failed in loadAsync() gets here, because a failure while building
    // clears pending_ at once.
    if (p.op && p.op->failed()) {
        Log::error(p.op->error());
        p.op->done_ = true;
        pending_.reset();
        return;
    }
    if (!p.built) {
        std::string error;
        // A plain load() builds everything in this call and goes on to activate in the same frame.
        const size_t slice = p.op ? kObjectsPerSlice : SIZE_MAX;
        if (!prepare(p, error, slice)) {
            Log::error(error);
            if (p.op) {
                p.op->error_ = error;
                p.op->done_ = true;
            }
            pending_.reset();
            return;
        }
        if (p.op) {
            const size_t total = (*p.doc)["objects"].size();
            // With 600 objects the slices report 0.384, 0.768 and 0.9. An empty scene goes
            // directly to 0.9, avoiding a division by zero.
            p.op->progress_ = total == 0 ? 0.9f : 0.9f * float(p.next) / float(total);
        }
        if (p.built) p.builtFrame = world_.time().frameCount();
        // A background load shows its finished progress for a frame before it switches.
        if (p.op) return;
    }
    // A background load built in frame 10 switches at the end of frame 11 at the earliest, later
    // if allowActivation is false.
    if (p.op && (!p.op->allowActivation || p.builtFrame >= world_.time().frameCount())) return;
    // Moved out first, so a load() called while the scene activates fills an empty slot instead of
    // destroying the record in use.
    std::unique_ptr<Pending> done = std::move(pending_);
    activate(*done);
    if (done->op) {
        done->op->progress_ = 1;
        done->op->done_ = true;
    }
}

}  // namespace samerti
