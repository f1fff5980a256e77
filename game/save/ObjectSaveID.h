#pragma once
// ObjectSaveID: ties a scene object to the save file. `objectID` numbers it in the file (unique
// within the scene: the scene checker refuses two saved objects with one number); `objectType`
// says which of its state is kept, read from the component of its kind on the same object
// (Door, PuzzleBlock, Lock or TriggerEvents; the scene checker refuses a kind whose component
// is missing). The save manager lists the scene's ObjectSaveIDs; being listed is what saves an
// object.

#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "game/save/ObjectType.h"
#include "game/save/SaveDocument.h"

namespace samerti {

template <class T>
class TypeBuilder;

class ObjectSaveID : public Component {
public:
    int objectID = 0;
    ObjectType objectType = ObjectType::door;

    // This object's `instance` element, values as they are now; nothing for a kind outside 0-5.
    [[nodiscard]] std::optional<SaveElement> GetElement() const;

    static void reflect(TypeBuilder<ObjectSaveID>& t);

    // What this object's kind needs of an element read from a file before anything is applied:
    // "" when every attribute it reads is there and readable, otherwise what is wrong.
    [[nodiscard]] std::string checkElement(const SaveElement& element) const;
    // Applies a checked element.
    void applyElement(const SaveElement& element);

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
