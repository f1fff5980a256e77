#pragma once
// Tintable: a component with a colour that clips can animate (UI images and texts, for fades
// and the blood overlay). Animation sets it through this interface so it needs no UI header.

#include "engine/math/Color.h"

namespace samerti {

class Tintable {
public:
    [[nodiscard]] virtual Color tint() const = 0;
    virtual void setTint(Color color) = 0;

protected:
    ~Tintable() = default;
};

}  // namespace samerti
