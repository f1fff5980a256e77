// The stored settings file: whatever is found at start-up is read or kept aside, and the store
// then works (a value set is written and read back).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/app/Settings.h"
#include "fuzz/FuzzSupport.h"

using namespace samerti;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto folder = fuzz::scratch() / "data";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const auto file = fuzz::writeFile("data/settings.json",
                                      std::string_view(reinterpret_cast<const char*>(data), size));
    Settings settings(file);
    for (const std::string& key : settings.keys()) (void)settings.getString(key);
    settings.setString("room", "hutan");
    Settings again(file);
    if (settings.persistent() && again.getString("room") != "hutan") std::abort();
    return 0;
}
