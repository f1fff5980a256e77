#pragma once
// RenderSurface: where the renderer draws: the default framebuffer of a current OpenGL 3.3 core
// context and its size. The window implements it; the renderer only asks for the size.

namespace samerti {

class RenderSurface {
public:
    // The drawable size in pixels (> 0 once the surface exists), which may differ from the
    // window's size in screen units on high-density screens.
    [[nodiscard]] virtual int drawableWidth() const = 0;
    [[nodiscard]] virtual int drawableHeight() const = 0;

protected:
    ~RenderSurface() = default;
};

}  // namespace samerti
