#pragma once
// Private to engine/nav: the 64-bit FNV-1a hash that keys the navigation cache and checks its
// files. Fast enough to hash a level's geometry on every scene load (about a millisecond for
// 20,000 triangles) and stable across runs, unlike std::hash.

#include <cstdint>
#include <span>

namespace samerti {

inline constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;

[[nodiscard]] inline std::uint64_t fnv1a(std::span<const std::uint8_t> bytes,
                                         std::uint64_t hash = kFnvOffset) {
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Hashes the bytes of a trivially copyable array, continuing `hash`.
template <class T>
[[nodiscard]] std::uint64_t fnv1aOf(std::span<const T> items, std::uint64_t hash = kFnvOffset) {
    return fnv1a(std::span(reinterpret_cast<const std::uint8_t*>(items.data()), items.size_bytes()),
                 hash);
}

}  // namespace samerti
