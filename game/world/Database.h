#pragma once
// Database: one record of the item table (ItemsDatabase.Items), one per kind of item. In a scene
// file it is an object of its fields: {"name": "Obeng", "id": 3, "handPosID": 1}.

#include <string>

#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"

namespace samerti {

template <class R>
class RecordBuilder;

struct Database {
    std::string name;
    int id = 0;                  // equals Item.itemID of the items of this kind
    Asset<Template> itemPrefab;  // the kind's template; kept for level authors, not used in play
    int handPosID = 0;           // index into Inventory.handsPos of the anchor holding this kind

    static void reflect(RecordBuilder<Database>& t);
};

}  // namespace samerti
