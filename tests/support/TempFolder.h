#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test ends.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <unistd.h>

namespace samerti::test {

class TempFolder {
public:
    // Named after the running test, the process and how many were made before, so parallel runs
    // and several folders of one test never share one; a leftover is cleared first.
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Appended piece by piece: GCC 12 warns falsely about chains of string additions.
        std::string name = "samerti";
        if (info != nullptr) {
            name += '-';
            name += info->test_suite_name();
            name += '-';
            name += info->name();
        }
        name += '-';
        name += std::to_string(getpid());
        // Several folders in one test (a scenario's data folder beside the test's own files)
        // are told apart by the order they were made in.
        static int made = 0;
        name += '-';
        name += std::to_string(++made);
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests have slashes in their names
        root_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes `bytes` to `relativePath` (folders on the way are made) and returns the file's path.
    std::filesystem::path write(const std::string& relativePath, const std::string& bytes) const {
        const auto file = root_ / relativePath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& relativePath) const {
        return root_ / relativePath;
    }

    // File and folder names directly in the folder.
    [[nodiscard]] std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            result.insert(entry.path().filename().string());
        return result;
    }

private:
    std::filesystem::path root_;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace samerti::test
