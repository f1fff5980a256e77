/*
 * Gives a running test its own folder under the system's temporary directory: the constructor
 * empties and creates it, write() fills it, and the destructor deletes it.
 */
#pragma once
// A temporary asset folder that tests fill with small scene and template files.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace samerti::test {

class AssetFolder {
public:
    AssetFolder() {
        // Null outside a running test, so this class cannot be a global object.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("samerti-" + std::string(info->test_suite_name()) + "-" + info->name());
        // Clears what a run that ended without its destructor left behind.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~AssetFolder() { std::filesystem::remove_all(root_); }

    void write(const std::string& path, const std::string& text) const {
        const auto file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line ends as given. The temporary stream closes at the end of the
        // statement, so the file is complete when write() returns.
        std::ofstream(file, std::ios::binary) << text;
    }
    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace samerti::test
