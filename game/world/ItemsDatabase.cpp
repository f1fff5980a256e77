/*
 * Lists the fields of the item table and its records for reflection, under the key names a scene
 * file uses for them.
 */
#include "game/world/ItemsDatabase.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void Database::reflect(RecordBuilder<Database>& t) {
    t.field("name", &Database::name)
        .field("id", &Database::id)
        .field("itemPrefab", &Database::itemPrefab)
        .field("handPosID", &Database::handPosID);
}

void ItemsDatabase::reflect(TypeBuilder<ItemsDatabase>& t) {
    t.field("Items", &ItemsDatabase::Items);
}

}  // namespace samerti
