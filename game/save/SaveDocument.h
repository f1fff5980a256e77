#pragma once
// The text of save.xml: a `gen` root holding one `instance` element per saved object, then a
// `lifes` element with the player's remaining lives.
//
//     <gen>
//       <instance id="3" x="1.5" y="0" z="-2.25" rx="0" ry="90" rz="0" />
//       <instance id="7" locked="false" state="1" locks="0" />
//       <lifes>2</lifes>
//     </gen>
//
// UTF-8 without byte-order mark, no declaration, two spaces per level, line feeds, empty
// elements self-closed with a space before the slash. Values are written and read with
// SaveValues.h.
//
// Reading checks the whole document before a caller applies any of it: `readSaveText` refuses
// text that is not XML, has another root or has no readable `lifes`, and names the line.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace samerti {

// One `instance` element: its attributes in the order they are written.
struct SaveElement {
    std::vector<std::pair<std::string, std::string>> attributes;
    int line = 0;  // where it stood in the file it was read from (1-based), 0 when built

    SaveElement& add(std::string name, std::string value);
    // The attribute's text, or nothing when the element has no such attribute.
    [[nodiscard]] const std::string* find(std::string_view name) const;
};

struct SaveDocument {
    std::vector<SaveElement> instances;  // in document order
    int lifes = 0;
};

// The file's text, byte for byte.
[[nodiscard]] std::string writeSaveText(const SaveDocument& document);

// The document, or the first fault found, led by its line ("line 4: lifes: expected an int,
// got 'x'"). Children of `gen` other than `instance` and `lifes` are ignored, and so are the
// attributes nobody asks for; whether an instance has what its object needs is the reader's
// caller's to check, before it applies anything.
[[nodiscard]] Result<SaveDocument> readSaveText(std::string_view text);

}  // namespace samerti
