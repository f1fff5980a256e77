/*
 * Turns a clip's JSON into a checked Clip and samples its tracks. Clip::fromJson reads the length
 * first, because the track and event readers check their times against it, and each reader passes
 * down a `where` string that says which part of the file a message is about. A reader that meets
 * bad input calls fault, whose JsonFault fromJson catches and returns as a failure, so a half-read
 * clip never gets out. ClipTrack::sample relies on what loading has checked: at least one key, in
 * ascending time.
 */
#include "engine/anim/Clip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/JsonRead.h"
#include "engine/math/Color.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"  // readJsonFile

namespace samerti {

using anim_detail::at;
using anim_detail::fault;

namespace {

// The names readProperty accepts, in the order its error message lists them. A property left out
// here can't be used in a file, even if clipPropertyName knows it.
constexpr ClipProperty kProperties[] = {ClipProperty::LocalPosition, ClipProperty::LocalRotation,
                                        ClipProperty::LocalScale,    ClipProperty::Active,
                                        ClipProperty::Colour,        ClipProperty::Alpha};

// Compares with the names from clipPropertyName, so the spelling is kept in one place. The list
// for the error message is gathered along the way.
ClipProperty readProperty(const nlohmann::json& j, const std::string& where) {
    const std::string name = anim_detail::text(j, where);
    std::string known;
    for (ClipProperty p : kProperties) {
        if (name == clipPropertyName(p)) return p;
        known += (known.empty() ? "" : ", ") + std::string(clipPropertyName(p));
    }
    fault(at(where, "unknown property '" + name + "' (one of " + known + ")"));
}

Vec4 readVec3(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number())
        fault(at(where, "expected [x, y, z], got " + j.dump()));
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 0};
}

// A string that fromHex can't read falls through to the same fault as an array of the wrong size.
// Three numbers get alpha 1, so [1, 0, 0] is opaque red.
Vec4 readColour(const nlohmann::json& j, const std::string& where) {
    if (j.is_string()) {
        if (auto c = Color::fromHex(j.get<std::string>())) return {c->r, c->g, c->b, c->a};
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
               std::all_of(j.begin(), j.end(), [](const auto& v) { return v.is_number(); })) {
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                j.size() == 4 ? j[3].get<float>() : 1.0f};
    }
    fault(at(where, "expected a colour [r, g, b(, a)] or \"#RRGGBB(AA)\", got " + j.dump()));
}

// The property decides both the JSON form expected and which parts of the Vec4 carry the value;
// unused parts are 0.
Vec4 readValue(const nlohmann::json& j, ClipProperty property, const std::string& where) {
    switch (property) {
    case ClipProperty::LocalPosition:
    case ClipProperty::LocalRotation:
    case ClipProperty::LocalScale: return readVec3(j, where);
    case ClipProperty::Colour: return readColour(j, where);
    case ClipProperty::Alpha: return {anim_detail::number(j, where), 0, 0, 0};
    case ClipProperty::Active:
        if (!j.is_boolean()) fault(at(where, "expected true or false, got " + j.dump()));
        return {j.get<bool>() ? 1.0f : 0.0f, 0, 0, 0};
    }
    fault(at(where, "unknown property"));
}

// Both ends are allowed: with a length of 1.5, a key at 0 or 1.5 passes and one at 1.6 is a fault.
float readTime(const nlohmann::json& j, float length, const std::string& where) {
    const float t = anim_detail::number(j, where);
    if (t < 0) fault(at(where, "time " + j.dump() + " is negative"));
    if (t > length)
        fault(at(where, "time " + j.dump() + " lies beyond the clip's length " +
                            nlohmann::json(length).dump()));
    return t;
}

ClipTrack readTrack(const nlohmann::json& j, float length, const std::string& where) {
    anim_detail::expectObject(j, where);
    anim_detail::onlyKeys(j, {"path", "property", "keys"}, where);
    ClipTrack track;
    if (j.contains("path")) {
        if (!j["path"].is_string()) fault(at(where + ".path", "expected a string"));
        track.path = j["path"].get<std::string>();
    }
    // Must come before the keys, whose values are read according to the property.
    track.property = readProperty(anim_detail::member(j, "property", where), where + ".property");
    const auto& keys = anim_detail::array(anim_detail::member(j, "keys", where), where + ".keys");
    if (keys.empty()) fault(at(where + ".keys", "a track needs at least one key"));
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string keyWhere = where + ".keys[" + std::to_string(k) + "]";
        const auto& key = keys[k];
        if (!key.is_array() || key.size() != 2)
            fault(at(keyWhere, "expected [time, value], got " + key.dump()));
        const ClipKey parsed{readTime(key[0], length, keyWhere),
                             readValue(key[1], track.property, keyWhere)};
        // Equal times pass, which allows a sudden jump: with keys at 0, 1, 1 and 2, the value runs
        // up to the first key at 1, and from time 1 on starts at the second.
        if (!track.keys.empty() && parsed.time < track.keys.back().time)
            fault(at(keyWhere, "keys must be in ascending time"));
        track.keys.push_back(parsed);
    }
    return track;
}

ClipEvent readEvent(const nlohmann::json& j, float length, const std::string& where) {
    anim_detail::expectObject(j, where);
    anim_detail::onlyKeys(j, {"time", "operation", "argument"}, where);
    ClipEvent event;
    event.time = readTime(anim_detail::member(j, "time", where), length, where);
    event.operation =
        anim_detail::text(anim_detail::member(j, "operation", where), where + ".operation");
    if (j.contains("argument")) {
        const auto& a = j["argument"];
        // The integer test has to precede the general number test, which integers pass too: 3 is
        // stored as an int, 0.5 as a float. Null, arrays and objects end in the fault.
        if (a.is_boolean()) event.argument = a.get<bool>();
        else if (a.is_number_integer()) event.argument = a.get<int>();
        else if (a.is_number()) event.argument = a.get<float>();
        else if (a.is_string()) event.argument = a.get<std::string>();
        else fault(at(where + ".argument", "expected true, a number or a string, got " + a.dump()));
    }
    return event;
}

}  // namespace

std::string_view clipPropertyName(ClipProperty property) {
    switch (property) {
    case ClipProperty::LocalPosition: return "localPosition";
    case ClipProperty::LocalRotation: return "localRotation";
    case ClipProperty::LocalScale: return "localScale";
    case ClipProperty::Active: return "active";
    case ClipProperty::Colour: return "colour";
    case ClipProperty::Alpha: return "alpha";
    }
    return "?";
}

// Finds the two keys around `seconds` by binary search and blends them. With keys 0 at 0 s and 1
// at 0.5 s, sampling at 0.2 s gives t = 0.4 and so 0.4. The two early returns also guarantee that
// the search finds a key, and that it isn't the first, so next - 1 and *next are both valid. The
// track must have a key, since front() of an empty vector is undefined.
Vec4 ClipTrack::sample(float seconds) const {
    if (seconds <= keys.front().time) return keys.front().value;
    if (seconds >= keys.back().time) return keys.back().value;
    // The first key after `seconds`; the one before it is at or before `seconds`, so the span
    // between them is never empty.
    const auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                                       [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& a = *(next - 1);
    // Blending would give values between 0 and 1, which mean nothing for an on/off property.
    if (property == ClipProperty::Active) return a.value;
    const float t = (seconds - a.time) / (next->time - a.time);
    return lerpUnclamped(a.value, next->value, t);
}

Result<std::shared_ptr<const Clip>> Clip::fromJson(const nlohmann::json& j, std::string name) {
    try {
        anim_detail::expectObject(j, "");
        anim_detail::onlyKeys(j, {"length", "loop", "tracks", "events"}, "");
        auto clip = std::make_shared<Clip>();
        clip->name = std::move(name);
        clip->length = anim_detail::number(anim_detail::member(j, "length", ""), "length");
        // The finite test is needed as well, since neither NaN nor infinity is below 0.
        if (!std::isfinite(clip->length) || clip->length < 0)
            fault("length: expected seconds >= 0, got " + j["length"].dump());
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean()) fault("loop: expected true or false");
            clip->loop = j["loop"].get<bool>();
        }
        // A length of 0 is fine without looping; every key and event must then be at time 0.
        if (clip->loop && clip->length <= 0) fault("length: a looping clip needs a length above 0");

        if (j.contains("tracks")) {
            const auto& tracks = anim_detail::array(j["tracks"], "tracks");
            for (size_t i = 0; i < tracks.size(); ++i) {
                const std::string where = "tracks[" + std::to_string(i) + "]";
                ClipTrack track = readTrack(tracks[i], clip->length, where);
                // Compares with every earlier track, so the message can name the one that clashes.
                // Colour and alpha count as different properties, so one path may have a track for
                // each.
                for (size_t k = 0; k < clip->tracks.size(); ++k)
                    if (clip->tracks[k].path == track.path &&
                        clip->tracks[k].property == track.property)
                        fault(where + ": tracks[" + std::to_string(k) + "] already animates " +
                              std::string(clipPropertyName(track.property)) + " of '" + track.path +
                              "'");
                clip->tracks.push_back(std::move(track));
            }
        }
        if (j.contains("events")) {
            const auto& events = anim_detail::array(j["events"], "events");
            for (size_t i = 0; i < events.size(); ++i)
                clip->events.push_back(
                    readEvent(events[i], clip->length, "events[" + std::to_string(i) + "]"));
            // Sorted only after all are read, so the indices in fault messages match the file. The
            // stable sort keeps events at the same time in file order.
            std::stable_sort(
                clip->events.begin(), clip->events.end(),
                [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        }
        return std::shared_ptr<const Clip>(std::move(clip));
    } catch (const anim_detail::JsonFault& f) {
        return fail(f.message);
    }
}

// A file that can't be read as JSON passes on readJsonFile's own failure. The clip's name is the
// file name without its last extension, and its folder isn't part of it.
void registerClipLoader(Assets& assets) {
    assets.setLoader<Clip>(
        [](const std::filesystem::path& file) -> Result<std::shared_ptr<const Clip>> {
            auto json = readJsonFile(file);
            if (!json) return json.failure();
            return Clip::fromJson(**json, file.stem().string());
        });
}

}  // namespace samerti
