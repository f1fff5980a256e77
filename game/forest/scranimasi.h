#pragma once
// scranimasi: a transient animation object that removes itself 1 second after it is created.

#include "engine/scene/Component.h"

namespace samerti {

class scranimasi : public Component {
public:
    void onCreate() override;
};

}  // namespace samerti
