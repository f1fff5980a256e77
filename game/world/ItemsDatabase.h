#pragma once
// ItemsDatabase: the item table, which says at which hand anchor each kind of item is held.

#include <vector>

#include "engine/scene/Component.h"
#include "game/world/Database.h"

namespace samerti {

template <class T>
class TypeBuilder;

class ItemsDatabase : public Component {
public:
    std::vector<Database> Items;  // empty until configured

    static void reflect(TypeBuilder<ItemsDatabase>& t);
};

}  // namespace samerti
