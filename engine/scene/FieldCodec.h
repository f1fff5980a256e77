#pragma once
// Field codecs: how a value written in a scene file becomes a field of a component, a record or a
// scene section. Reflect.h (the manual) says how a class lists its fields; this header says what
// each field type accepts.
//
//   bool               true / false
//   int                a whole number that fits (-2147483648 to 2147483647)
//   float, double      a finite number that fits the type
//   std::string        "text"
//   Vec2, Vec3, Vec4   [x, y], [x, y, z], [x, y, z, w] of finite numbers
//   Quat               Euler degrees [x, y, z], or [x, y, z, w]
//   Color              [r, g, b(, a)] in 0..1, or "#RRGGBB(AA)"
//   enumerations       a name or a number (see enumEntries)
//   records            {"field": value, ...}: a plain struct with its own table (see Reflect.h)
//   std::vector<T>     [T, ...] of any of these
//   Ref<SceneObject>, Ref<Transform>   "@id"
//   Ref<SomeComponent> "@id" (the first one on that object) or {"object": "@id", "component":
//   "Name"} Asset<T>           an asset path EventList          [{target, component, method, args},
//   ...] (see EventList.h)
// null (or "") clears a reference or an asset, also one a template had set.
//

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/Value.h"

namespace samerti {

// How many lists and objects deep a content file (scene, template, clip) may nest.
inline constexpr int kMaxFileNesting = 128;

// What a field codec may ask of the loader that is reading a scene, a template or a section.
class FieldReader {
public:
    // Called by a deferred reference once every object of the file exists: returns "" when
    // bound, otherwise what is wrong ("object door3 has no Door").
    using Bind = std::function<std::string(SceneObject&)>;

    virtual ~FieldReader() = default;
    // Records what is wrong with the value being read ("expected int, got string"); the loader
    // adds the file, the object and the field.
    virtual void fail(std::string message) = 0;
    [[nodiscard]] virtual bool failed() const = 0;
    // Binds a reference written "@id" once the whole file has been built. Readers without
    // objects (scene sections) refuse references.
    virtual void defer(std::string id, Bind bind) = 0;
    // The assets fields load from; nullptr where no asset may be named (scene sections).
    virtual Assets* assets() = 0;
    // Path segments inside a field, for messages ("[2]", ".target").
    virtual void push(std::string segment) = 0;
    virtual void pop() = 0;
};

// Names a JSON value's kind for messages: "string", "number", "array"...
[[nodiscard]] std::string jsonKindName(const nlohmann::json& value);
// A short form of a value for messages: the value itself when small, its kind and size when not.
[[nodiscard]] std::string jsonShort(const nlohmann::json& value);
// How deeply `value` nests, counting up to `limit` + 1 at most (so a hostile value costs little).
[[nodiscard]] int jsonDepth(const nlohmann::json& value, int limit = kMaxFileNesting);

template <class T, class Enable = void>
struct FieldCodec;  // a field of a type with no codec does not compile

// Enumerations take part by declaring, next to the enum,
//     constexpr auto enumEntries(HidePlaceType) {
//         return std::array{std::pair{"bed", HidePlaceType::bed}, ...};
//     }
template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E e) {
    enumEntries(e);
};

template <class R>
class RecordBuilder;

// A plain struct (not a component) with a static reflect(RecordBuilder<R>&).
template <class R>
concept ReflectedRecord =
    std::is_class_v<R> && !std::is_base_of_v<Component, R> && requires(RecordBuilder<R> & b) {
    R::reflect(b);
};

namespace detail {
void readFloats(const nlohmann::json& j, float* out, int count, FieldReader& r, const char* what);
bool expectReference(const nlohmann::json& j, FieldReader& r, std::string& id);
std::string missingOnObject(const SceneObject& object, const char* what);
std::string indexSegment(size_t index);  // "[3]"
// Reads a whole number in [lo, hi]; false (with the message) when it is not one or does not fit.
bool readInteger(const nlohmann::json& j, long long lo, long long hi, long long& out,
                 FieldReader& r);
// Reads a finite number that fits a float (or a double).
bool readFinite(const nlohmann::json& j, bool asFloat, double& out, FieldReader& r);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string name() { return "bool"; }
    static void read(const nlohmann::json& j, bool& out, FieldReader& r) {
        if (j.is_boolean()) out = j.get<bool>();
        else r.fail("expected bool, got " + jsonKindName(j));
    }
};

template <>
struct FieldCodec<int> {
    static std::string name() { return "int"; }
    static void read(const nlohmann::json& j, int& out, FieldReader& r) {
        long long v = 0;
        if (detail::readInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                v, r))
            out = int(v);
    }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static std::string name() { return "float"; }
    static void read(const nlohmann::json& j, F& out, FieldReader& r) {
        double v = 0;
        if (detail::readFinite(j, std::is_same_v<F, float>, v, r)) out = F(v);
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string name() { return "string"; }
    static void read(const nlohmann::json& j, std::string& out, FieldReader& r) {
        if (j.is_string()) out = j.get<std::string>();
        else r.fail("expected string, got " + jsonKindName(j));
    }
};

template <>
struct FieldCodec<Vec2> {
    static std::string name() { return "Vec2"; }
    static void read(const nlohmann::json& j, Vec2& v, FieldReader& r) {
        detail::readFloats(j, &v.x, 2, r, "[x, y]");
    }
};

template <>
struct FieldCodec<Vec3> {
    static std::string name() { return "Vec3"; }
    static void read(const nlohmann::json& j, Vec3& v, FieldReader& r) {
        detail::readFloats(j, &v.x, 3, r, "[x, y, z]");
    }
};

template <>
struct FieldCodec<Vec4> {
    static std::string name() { return "Vec4"; }
    static void read(const nlohmann::json& j, Vec4& v, FieldReader& r) {
        detail::readFloats(j, &v.x, 4, r, "[x, y, z, w]");
    }
};

template <>
struct FieldCodec<Quat> {
    static std::string name() { return "rotation"; }
    static void read(const nlohmann::json& j, Quat& q, FieldReader& r);
};

template <>
struct FieldCodec<Color> {
    static std::string name() { return "colour"; }
    static void read(const nlohmann::json& j, Color& c, FieldReader& r);
};

template <ReflectedEnum E>
struct FieldCodec<E> {
    static std::string name() { return "enumeration"; }
    static void read(const nlohmann::json& j, E& out, FieldReader& r) {
        const auto entries = enumEntries(E{});
        if (j.is_string()) {
            for (const auto& [entryName, value] : entries)
                if (j.get<std::string>() == entryName) {
                    out = value;
                    return;
                }
        } else if (j.is_number_integer() &&
                   !(j.is_number_unsigned() &&
                     j.get<unsigned long long>() > std::numeric_limits<long long>::max())) {
            for (const auto& [entryName, value] : entries)
                if (j.get<long long>() == static_cast<long long>(value)) {
                    out = value;
                    return;
                }
        }
        std::string known;
        for (const auto& [entryName, value] : entries)
            known += (known.empty() ? "" : ", ") + std::string(entryName);
        r.fail("expected one of " + known + ", got " + jsonShort(j));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string name() { return "list of " + FieldCodec<T>::name(); }
    static void read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
        if (!j.is_array()) {
            r.fail("expected a list, got " + jsonKindName(j));
            return;
        }
        // Sized once so deferred references into the elements stay valid.
        out.assign(j.size(), T{});
        for (size_t i = 0; i < j.size() && !r.failed(); ++i) {
            r.push(detail::indexSegment(i));
            FieldCodec<T>::read(j[i], out[i], r);
            r.pop();
        }
    }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static std::string name() { return "object reference"; }
    static void read(const nlohmann::json& j, Ref<SceneObject>& out, FieldReader& r) {
        std::string id;
        if (!detail::expectReference(j, r, id)) return;
        out = {};
        if (id.empty()) return;
        r.defer(id, [&out](SceneObject& object) {
            out = &object;
            return std::string();
        });
    }
};

template <>
struct FieldCodec<Ref<Transform>> {
    static std::string name() { return "transform reference"; }
    static void read(const nlohmann::json& j, Ref<Transform>& out, FieldReader& r) {
        std::string id;
        if (!detail::expectReference(j, r, id)) return;
        out = {};
        if (id.empty()) return;
        r.defer(id, [&out](SceneObject& object) {
            out = &object.transform();
            return std::string();
        });
    }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static std::string name() {
        const std::string& n = Types::of<T>().name();
        return (n.empty() ? std::string("component") : n) + " reference";
    }
    static void read(const nlohmann::json& j, Ref<T>& out, FieldReader& r) {
        std::string id;
        std::string componentName;
        if (j.is_object()) {
            if (!j.contains("object") || !j["object"].is_string() ||
                (j.contains("component") && !j["component"].is_string())) {
                r.fail(R"(expected {"object": "@id", "component": "Name"})");
                return;
            }
            if (!detail::expectReference(j["object"], r, id)) return;
            if (j.contains("component")) componentName = j["component"].get<std::string>();
        } else if (!detail::expectReference(j, r, id)) {
            return;
        }
        out = {};
        if (id.empty()) return;
        const TypeInfo* named = nullptr;
        if (!componentName.empty()) {
            named = Types::find(componentName);
            if (!named) {
                r.fail("unknown component '" + componentName + "'");
                return;
            }
            // Any component may stand in a plain component reference (Ref<Component>).
            if (!std::is_same_v<T, Component> && !named->isA(Types::of<T>())) {
                r.fail("component " + componentName + " is not a " + name());
                return;
            }
        }
        r.defer(id, [&out, named](SceneObject& object) {
            Component* found = named ? object.tryGet(*named) : object.tryGet<T>();
            if (!found)
                return detail::missingOnObject(
                    object, (named ? named->name() : Types::of<T>().name()).c_str());
            out = static_cast<T*>(found);
            return std::string();
        });
    }
};

template <class T>
struct FieldCodec<Asset<T>> {
    static std::string name() { return "asset path"; }
    static void read(const nlohmann::json& j, Asset<T>& out, FieldReader& r) {
        if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
            out = {};
            return;
        }
        if (!j.is_string()) {
            r.fail("expected an asset path, got " + jsonKindName(j));
            return;
        }
        if (!r.assets()) {
            r.fail("no asset may be named here");
            return;
        }
        Result<Asset<T>> asset = r.assets()->load<T>(j.get<std::string>());
        if (asset) out = std::move(*asset);
        else r.fail(asset.error());
    }
};

template <>
struct FieldCodec<EventList> {
    static std::string name() { return "event list"; }
    static void read(const nlohmann::json& j, EventList& out, FieldReader& r);
};

// One field of a record's table.
template <class R>
struct RecordField {
    std::string name;
    std::string typeName;
    std::function<void(R&, const nlohmann::json&, FieldReader&)> read;
};

// Lists a record's fields, like TypeBuilder does for a component (see Reflect.h).
template <class R>
class RecordBuilder {
public:
    template <class M, class C>
    RecordBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, R>);
        fields_.push_back({std::move(name), FieldCodec<M>::name(),
                           [member](R& record, const nlohmann::json& j, FieldReader& r) {
                               FieldCodec<M>::read(j, record.*member, r);
                           }});
        return *this;
    }
    // The fields listed so far, in order.
    [[nodiscard]] std::vector<RecordField<R>>& fields() { return fields_; }

private:
    std::vector<RecordField<R>> fields_;
};

// The table of record R, built on first use.
template <ReflectedRecord R>
const std::vector<RecordField<R>>& recordFields() {
    static const std::vector<RecordField<R>> fields = [] {
        RecordBuilder<R> b;
        R::reflect(b);
        return std::move(b.fields());
    }();
    return fields;
}

namespace detail {
std::string unknownRecordField(const std::string& key, const std::vector<std::string>& known);
}  // namespace detail

// Reads the keys of `j` into `record`: a field left out keeps its value; an unknown key is
// refused with the names the record knows. Fails on the first mistake.
template <ReflectedRecord R>
void readRecord(const nlohmann::json& j, R& record, FieldReader& r) {
    const auto& fields = recordFields<R>();
    if (!j.is_object()) {
        std::string keys;
        for (const auto& f : fields) keys += (keys.empty() ? "" : ", ") + f.name;
        r.fail("expected {" + keys + "}, got " + jsonKindName(j));
        return;
    }
    for (const auto& [key, value] : j.items()) {
        const RecordField<R>* field = nullptr;
        for (const auto& f : fields)
            if (f.name == key) field = &f;
        if (!field) {
            std::vector<std::string> known;
            for (const auto& f : fields) known.push_back(f.name);
            r.fail(detail::unknownRecordField(key, known));
            return;
        }
        r.push("." + key);
        field->read(record, value, r);
        r.pop();
        if (r.failed()) return;
    }
}

template <ReflectedRecord R>
struct FieldCodec<R> {
    static std::string name() { return "record"; }
    static void read(const nlohmann::json& j, R& out, FieldReader& r) { readRecord(j, out, r); }
};

// A reader for values that stand alone (scene sections, settings): they name no objects and no
// assets. Its message is "field NAME...: what is wrong".
class PlainReader : public FieldReader {
public:
    void fail(std::string message) override;
    [[nodiscard]] bool failed() const override { return !error_.empty(); }
    void defer(std::string id, Bind bind) override;
    Assets* assets() override { return nullptr; }
    void push(std::string segment) override { path_.push_back(std::move(segment)); }
    void pop() override { path_.pop_back(); }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::vector<std::string> path_;
    std::string error_;
};

// Reads record R from `j` on top of `base`, then asks the record's own check() when it has one
// ("" when sound): a record whose values depend on each other (fogEnd above fogStart) says so.
template <ReflectedRecord R>
Result<R> readPlainRecord(const nlohmann::json& j, R base = R{}) {
    PlainReader reader;
    readRecord(j, base, reader);
    if (reader.failed()) return fail(reader.error());
    if constexpr (requires(const R& rec) {
                      { rec.check() } -> std::convertible_to<std::string>;
                  }) {
        if (std::string problem = base.check(); !problem.empty()) return fail(std::move(problem));
    }
    return base;
}

}  // namespace samerti
