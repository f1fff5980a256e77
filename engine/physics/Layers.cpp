/*
 * Keeps one table of layer names for the process and turns scene-file values into layers and
 * masks. The codecs check the kind of JSON value, look names up in the table, and report problems
 * through the FieldReader, leaving the output untouched on failure. The table functions each take
 * the lock themselves, and the mutex is not recursive, so none may be called while holding it.
 */
#include "engine/physics/Layers.h"

#include <array>
#include <mutex>

#include "engine/scene/Reflect.h"

namespace samerti {

namespace {

// The array position is the layer number. Layers 3 and 6 to 31 start out as empty strings, which
// mean unnamed.
struct NameTable {
    std::mutex mutex;  // scene files are parsed on a loader thread too
    std::array<std::string, Layers::kCount> names{"Default", "TransparentFX", "Ignore Raycast",
                                                  "",        "Water",         "UI"};
};

NameTable& table() {
    // Built on first use, which the language makes thread-safe, so it also works during static
    // initialisation.
    static NameTable t;
    return t;
}

}  // namespace

namespace Layers {

int fromName(std::string_view name) {
    // Without this test an empty name would match the first unnamed slot, layer 3 at start-up.
    if (name.empty()) return -1;
    NameTable& t = table();
    std::lock_guard lock(t.mutex);
    // If two layers share a name, the lower number wins.
    for (int i = 0; i < kCount; ++i)
        if (t.names[size_t(i)] == name) return i;
    return -1;
}

std::string name(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    NameTable& t = table();
    std::lock_guard lock(t.mutex);
    // Returns a copy, made under the lock, because setName() may change the entry right
    // afterwards.
    return t.names[size_t(layer)];
}

void setName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return;
    NameTable& t = table();
    std::lock_guard lock(t.mutex);
    t.names[size_t(layer)] = std::move(name);
}

}  // namespace Layers

LayerMask LayerMask::named(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // An unknown name gives -1, for which of() returns no bits: "Water" plus an unknown name
    // yields 1 << 4 = 16.
    for (std::string_view n : names) mask = mask | of(Layers::fromName(n));
    return mask;
}

namespace {

std::string knownLayerNames() {
    std::string known;
    for (int i = 0; i < Layers::kCount; ++i)
        if (std::string n = Layers::name(i); !n.empty()) known += (known.empty() ? "" : ", ") + n;
    return known;
}

// `j` must already be known to be a string, since get<std::string>() throws on other kinds.
bool addNamed(const nlohmann::json& j, LayerMask& mask, FieldReader& r) {
    const int layer = Layers::fromName(j.get<std::string>());
    if (layer < 0) {
        r.fail("unknown layer '" + j.get<std::string>() + "' (known: " + knownLayerNames() + ")");
        return false;
    }
    mask = mask | LayerMask::of(layer);
    return true;
}

}  // namespace

void FieldCodec<LayerMask, void>::read(const nlohmann::json& j, LayerMask& out, FieldReader& r) {
    if (j.is_number_integer()) {
        const long long v = j.get<long long>();
        // The unsigned test catches values too big for long long: 18446744073709551615 would turn
        // into -1 and pass as every layer.
        if ((j.is_number_unsigned() && j.get<unsigned long long>() > 0xFFFFFFFFull) ||
            v < -2147483648LL || v > 0xFFFFFFFFLL) {
            r.fail("layer mask " + j.dump() + " does not fit in 32 bits");
            return;
        }
        out.bits = std::uint32_t(v);  // -1 (every layer) is written as an int too
        return;
    }
    // Names gather in a local mask so that a bad entry halfway through a list leaves `out` as it
    // was. An empty list gives an empty mask.
    LayerMask mask;
    if (j.is_string()) {
        if (addNamed(j, mask, r)) out = mask;
        return;
    }
    if (!j.is_array()) {
        r.fail("expected a layer mask (an int, a layer name or a list of names), got " +
               jsonKindName(j));
        return;
    }
    for (const nlohmann::json& e : j) {
        if (!e.is_string()) {
            r.fail("expected layer names in the list, got " + jsonKindName(e));
            return;
        }
        if (!addNamed(e, mask, r)) return;
    }
    out = mask;
}

void FieldCodec<Layer, void>::read(const nlohmann::json& j, Layer& out, FieldReader& r) {
    if (j.is_string()) {
        const int layer = Layers::fromName(j.get<std::string>());
        if (layer < 0)
            r.fail("unknown layer '" + j.get<std::string>() + "' (known: " + knownLayerNames() +
                   ")");
        else out.index = layer;
        return;
    }
    if (!j.is_number_integer()) {
        r.fail("expected a layer name or number, got " + jsonKindName(j));
        return;
    }
    long long v = 0;
    if (detail::readInteger(j, 0, Layers::kCount - 1, v, r)) out.index = int(v);
}

}  // namespace samerti
