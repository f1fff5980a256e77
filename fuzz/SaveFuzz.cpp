// The save file (save.xml): whatever is in the data folder is read or refused with a message,
// and a document that reads is written back to text that reads to the same document, so saving
// after a continue never turns a good file into one the next continue refuses.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/save/SaveDocument.h"

using namespace samerti;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::scratch();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<SaveDocument> read = readSaveText(text);
    if (!read) {
        if (read.error().empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string written = writeSaveText(*read);
    const Result<SaveDocument> again = readSaveText(written);
    if (!again || writeSaveText(*again) != written) std::abort();
    return 0;
}
