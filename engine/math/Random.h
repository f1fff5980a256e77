#pragma once
// A seeded, deterministic random generator: PCG32 (a 64-bit linear congruential state with a
// permuted 32-bit output, O'Neill 2014). The same seed gives the same sequence on every machine
// and build; only integer arithmetic and exact float scaling are involved.
//
// Copy a Random to fork its sequence; compare two to check they would draw the same numbers.
// Not for secrets.

#include <cstdint>

#include "engine/math/Vec.h"

namespace samerti {

class Random {
public:
    // `stream` selects one of 2^63 independent sequences for the same seed.
    explicit Random(std::uint64_t seed, std::uint64_t stream = 0);

    // The next raw 32-bit output; every other draw is built from these.
    [[nodiscard]] std::uint32_t nextU32();

    // Uniform in [0, 1], both ends included (2^24 evenly spaced values).
    [[nodiscard]] float value();
    // Uniform in [min, max], both ends included; also fine with min > max (then in [max, min]).
    [[nodiscard]] float range(float min, float max);
    // Uniform integer in [min, max): max is excluded. Returns min when max <= min.
    [[nodiscard]] int range(int min, int max);
    // Uniform point in the solid unit sphere (length <= 1).
    [[nodiscard]] Vec3 insideUnitSphere();
    // Uniform point in the unit disc (length <= 1).
    [[nodiscard]] Vec2 insideUnitCircle();

    [[nodiscard]] bool operator==(const Random&) const = default;

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;  // odd; picks the stream
};

}  // namespace samerti
