#include "engine/math/Random.h"

namespace samerti {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

}  // namespace

// The reference seeding procedure, so sequences can be checked against the published generator.
Random::Random(std::uint64_t seed, std::uint64_t stream) : increment_((stream << 1u) | 1u) {
    (void)nextU32();
    state_ += seed;
    (void)nextU32();
}

std::uint32_t Random::nextU32() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + increment_;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::value() {
    // 24 bits fit a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(nextU32() >> 8u) / 16777215.0f;
}

float Random::range(float min, float max) {
    const float result = min + (max - min) * value();
    // min + (max - min) can round a hair past max; keep both ends inclusive and no further.
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return clamp(result, lo, hi);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Reject the few low outputs that would make some results more likely than others.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t raw = nextU32();
    while (raw < threshold) raw = nextU32();
    return static_cast<int>(static_cast<std::int64_t>(min) + raw % span);
}

Vec3 Random::insideUnitSphere() {
    // Rejection from the enclosing cube: uniform, and on average under two tries.
    while (true) {
        const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (lengthSquared(p) <= 1.0f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    while (true) {
        const Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (lengthSquared(p) <= 1.0f) return p;
    }
}

}  // namespace samerti
