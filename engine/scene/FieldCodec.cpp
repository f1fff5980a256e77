/*
 * Holds the non-template half of reading JSON into fields: checks for numbers, vectors,
 * references, rotations and colours, and the short value forms their messages use. The helpers
 * report mistakes to the FieldReader they are given, so callers test either a returned bool or
 * failed(). PlainReader is one such reader, for values that name no objects: push and pop track
 * the path inside the value, and the first fail() fixes it into the message.
 */
#include "engine/scene/FieldCodec.h"

namespace samerti {

std::string jsonKindName(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "int";
    case nlohmann::json::value_t::number_float: return "float";
    case nlohmann::json::value_t::string: return "string";
    case nlohmann::json::value_t::array: return "list";
    case nlohmann::json::value_t::object: return "object";
    default: return "value";
    }
}

// A scalar has depth 0, [] has 1 and [[1]] has 2: the inner 1 is visited at depth 3 and counts as
// 3 - 1.
int jsonDepth(const nlohmann::json& j, int limit) {
    // Iterative, so a value nested far deeper than the limit cannot exhaust the stack here.
    struct At {
        const nlohmann::json* value;
        int depth;
    };
    std::vector<At> todo{{&j, 1}};
    int deepest = 0;
    while (!todo.empty()) {
        const At at = todo.back();
        todo.pop_back();
        if (!at.value->is_structured()) {
            deepest = std::max(deepest, at.depth - 1);
            continue;
        }
        deepest = std::max(deepest, at.depth);
        if (deepest > limit) return deepest;
        for (const auto& child : *at.value) todo.push_back({&child, at.depth + 1});
    }
    return deepest;
}

std::string jsonShort(const nlohmann::json& j) {
    if (!j.is_structured()) {
        std::string text = j.dump();
        // 57 characters and the three dots make 60.
        if (text.size() > 60) text = text.substr(0, 57) + "...";
        return text;
    }
    // dump() recurses: only small, shallow values are shown whole.
    if (jsonDepth(j, 3) <= 3 && j.size() <= 8) {
        std::string text = j.dump();
        if (text.size() <= 60) return text;
    }
    // Also reached by a small value whose text is over 60 characters; a list of 12 numbers reads
    // "a list of 12".
    return "a " + jsonKindName(j) + " of " + std::to_string(j.size());
}

namespace detail {

bool readInteger(const nlohmann::json& j, long long lo, long long hi, long long& out,
                 FieldReader& r) {
    if (!j.is_number_integer()) {
        // 3.0 gets the hint about the decimal point, 3.5 only "got float".
        if (j.is_number_float() && std::isfinite(j.get<double>()) &&
            j.get<double>() == std::floor(j.get<double>()))
            r.fail("expected int, got " + jsonShort(j) + " (write it without a decimal point)");
        else r.fail("expected int, got " + jsonKindName(j));
        return false;
    }
    // Unsigned values are compared as unsigned, since 18446744073709551615 read as long long would
    // become -1 and seem to fit. That branch tests only `hi`, so it counts on lo <= 0 <= hi.
    const bool fits = j.is_number_unsigned()
                          ? j.get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                          : j.get<long long>() >= lo && j.get<long long>() <= hi;
    if (!fits) {
        r.fail("expected int from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
               j.dump());
        return false;
    }
    out = j.get<long long>();
    return true;
}

bool readFinite(const nlohmann::json& j, bool asFloat, double& out, FieldReader& r) {
    if (!j.is_number()) {
        r.fail("expected float, got " + jsonKindName(j));
        return false;
    }
    const double v = j.get<double>();
    const double largest =
        asFloat ? double(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    // 1e39 is finite as a double but beyond the largest float, so it is refused when the target is
    // a float.
    if (!std::isfinite(v) || std::abs(v) > largest) {
        r.fail("expected a finite float, got " + j.dump() + " (too large)");
        return false;
    }
    out = v;
    return true;
}

// Fills `count` floats in a row from `out`; callers pass the address of a first member, so the
// members must lie next to each other in order. The shape is checked before anything is written,
// but a number that is too large leaves the earlier ones stored.
void readFloats(const nlohmann::json& j, float* out, int count, FieldReader& r, const char* what) {
    bool ok = j.is_array() && int(j.size()) == count;
    for (int i = 0; ok && i < count; ++i) ok = j[size_t(i)].is_number();
    if (!ok) {
        r.fail(std::string("expected ") + what + ", got " + jsonShort(j));
        return;
    }
    for (int i = 0; i < count; ++i) {
        double v = 0;
        r.push(indexSegment(size_t(i)));
        const bool finite = readFinite(j[size_t(i)], true, v, r);
        r.pop();
        if (!finite) return;
        out[i] = float(v);
    }
}

// True with an empty `id` means the reference is cleared. A lone "@" names nothing and is refused.
bool expectReference(const nlohmann::json& j, FieldReader& r, std::string& id) {
    id.clear();
    if (j.is_null()) return true;
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.empty()) return true;
        if (s.size() > 1 && s[0] == '@') {
            id = s.substr(1);
            return true;
        }
    }
    r.fail("expected a reference \"@id\" or null, got " + jsonShort(j));
    return false;
}

// An empty `what` gives "has no such component"; it must not be null.
std::string missingOnObject(const SceneObject& object, const char* what) {
    return "object " + object.name() + " has no " + (*what ? std::string(what) : "such component");
}

std::string indexSegment(size_t index) {
    std::string segment = "[";
    segment += std::to_string(index);
    segment += ']';
    return segment;
}

std::string unknownRecordField(const std::string& key, const std::vector<std::string>& known) {
    std::string names;
    for (const std::string& k : known) names += (names.empty() ? "" : ", ") + k;
    return "unknown field '" + key + "' (known: " + names + ")";
}

}  // namespace detail

void PlainReader::fail(std::string message) {
    // The first message wins, and later pops cannot alter the path already built into it.
    if (!error_.empty()) return;
    std::string path;
    for (const std::string& segment : path_) path += segment;
    // The first segment of a record's key is ".name": a message names "field name".
    if (!path.empty() && path[0] == '.') path.erase(0, 1);
    // Segments ".fog" and "[2]" give "field fog[2]: ...".
    error_ = path.empty() ? std::move(message) : "field " + path + ": " + message;
}

// The binding is dropped and never runs; naming an object is itself the error.
void PlainReader::defer(std::string, Bind) { fail("no object may be named here"); }

void FieldCodec<Quat>::read(const nlohmann::json& j, Quat& q, FieldReader& r) {
    // Four elements mean a quaternion; everything else is read as Euler degrees, whose message
    // names both forms.
    if (j.is_array() && j.size() == 4) {
        Vec4 v;
        detail::readFloats(j, &v.x, 4, r, "[x, y, z] in degrees or [x, y, z, w]");
        if (r.failed()) return;
        // All zeros has no length to normalise by. Other lengths are accepted: [0, 0, 0, 2]
        // becomes [0, 0, 0, 1].
        if (v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0) {
            r.fail("expected a rotation, got [0, 0, 0, 0]");
            return;
        }
        q = normalized(Quat{v.x, v.y, v.z, v.w});
        return;
    }
    Vec3 e;
    detail::readFloats(j, &e.x, 3, r, "[x, y, z] in degrees or [x, y, z, w]");
    if (!r.failed()) q = Quat::euler(e);
}

void FieldCodec<Color>::read(const nlohmann::json& j, Color& c, FieldReader& r) {
    if (j.is_string()) {
        if (auto parsed = Color::fromHex(j.get<std::string>())) c = *parsed;
        else r.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + jsonShort(j));
        return;
    }
    // Read into a copy, because readFloats may fail after storing some channels and `c` must then
    // keep its old value.
    Color read = c;
    if (j.is_array() && j.size() == 3) {
        detail::readFloats(j, &read.r, 3, r, "[r, g, b] or [r, g, b, a]");
        // Three numbers mean opaque, whatever alpha the field held before.
        read.a = 1;
    } else {
        detail::readFloats(j, &read.r, 4, r, "[r, g, b] or [r, g, b, a]");
    }
    if (!r.failed()) c = read;
}

}  // namespace samerti
