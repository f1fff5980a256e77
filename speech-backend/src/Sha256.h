#pragma once
// SHA-256 of a byte stream, for checking the model folder's files against its manifest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace samerti::asr {

class Sha256 {
public:
    Sha256();
    void update(std::span<const std::uint8_t> bytes);
    // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
    [[nodiscard]] std::string hex();

private:
    void block(const std::uint8_t* data);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace samerti::asr
