#pragma once
// Archives made in code for the ZIP reader's tests.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace samerti::test {

struct ZipItem {
    std::string name;  // a name ending in "/" is a folder
    std::string content;
    bool link = false;   // stored as a symbolic link to `content`
    bool store = false;  // uncompressed (a flipped byte then reaches the checksum)
};

// The archive's bytes, written by libzip.
[[nodiscard]] std::vector<std::byte> makeZip(const std::vector<ZipItem>& items);
[[nodiscard]] std::string bytesToString(const std::vector<std::byte>& bytes);
// Every file and folder under `root`, relative, sorted.
[[nodiscard]] std::vector<std::string> listTree(const std::filesystem::path& root);

}  // namespace samerti::test
