/*
 * Converts between a `SaveDocument` and its XML text with pugixml. Writing builds a tree from the
 * elements in order and prints it; reading parses the text, checks the root, then collects
 * instances and the life count. A fault ends reading at once with a line number, so a caller gets
 * either a complete document or an error.
 */
#include "game/save/SaveDocument.h"

#include <algorithm>
#include <sstream>

#include <pugixml.hpp>

#include "game/save/SaveValues.h"

namespace samerti {

// Does not look for an existing name; returning the element lets calls be chained.
SaveElement& SaveElement::add(std::string name, std::string value) {
    attributes.emplace_back(std::move(name), std::move(value));
    return *this;
}

// With a repeated name the first one wins. The pointer refers into `attributes`, so a later `add`
// may invalidate it.
const std::string* SaveElement::find(std::string_view name) const {
    for (const auto& [key, value] : attributes)
        if (key == name) return &value;
    return nullptr;
}

std::string writeSaveText(const SaveDocument& document) {
    pugi::xml_document xml;
    pugi::xml_node gen = xml.append_child("gen");
    for (const SaveElement& element : document.instances) {
        pugi::xml_node instance = gen.append_child("instance");
        for (const auto& [name, value] : element.attributes)
            instance.append_attribute(name.c_str()).set_value(value.c_str());
    }
    gen.append_child("lifes").text().set(savevalues::formatInt(document.lifes).c_str());
    std::ostringstream text;
    xml.save(text, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return text.str();
}

Result<SaveDocument> readSaveText(std::string_view text) {
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed =
        xml.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    const auto lineAt = [&](std::ptrdiff_t offset) {
        offset = std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
    };
    const auto at = [&](std::ptrdiff_t offset, const std::string& message) {
        return fail("line " + std::to_string(lineAt(offset)) + ": " + message);
    };
    if (!parsed) return at(parsed.offset, std::string("not a save file: ") + parsed.description());

    // Not null here, because pugixml's default parse fails on text without any element.
    const pugi::xml_node gen = xml.document_element();
    // pugixml takes a forest of elements; a save file has one root.
    for (pugi::xml_node next = gen.next_sibling(); next; next = next.next_sibling())
        if (next.type() == pugi::node_element)
            return at(next.offset_debug(), "not a save file: more than one root element");
    if (std::string_view(gen.name()) != "gen")
        return at(gen.offset_debug(),
                  "the root element is '" + std::string(gen.name()) + "', not 'gen'");

    SaveDocument document;
    bool haveLifes = false;
    for (const pugi::xml_node child : gen.children()) {
        // Skips text and other non-element nodes between the children.
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (name == "instance") {
            SaveElement element;
            // Kept so that `validate` can still name the line after the XML tree is gone.
            element.line = lineAt(child.offset_debug());
            for (const pugi::xml_attribute attribute : child.attributes())
                element.add(attribute.name(), attribute.value());
            // Order among the children does not matter: `lifes` may also stand before or between
            // the instances.
            document.instances.push_back(std::move(element));
        } else if (name == "lifes" && !haveLifes) {
            const auto lifes = savevalues::parseInt(child.text().get());
            if (!lifes)
                return at(child.offset_debug(),
                          "lifes: expected an int, got '" + std::string(child.text().get()) + "'");
            document.lifes = *lifes;
            // Later `lifes` elements are ignored, even unreadable ones: 2 followed by 'x' gives 2.
            haveLifes = true;
        }
    }
    if (!haveLifes) return at(gen.offset_debug(), "no 'lifes' element");
    return document;
}

}  // namespace samerti
