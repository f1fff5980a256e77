#pragma once
// Private to engine/render: draws the Ui service's draw list over the world. Images become
// textured quads batched until the texture changes; texts are laid out by TextRenderer once and
// kept as textures until what they show changes.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/TextLayout.h"

namespace samerti {

struct RenderStats;
class UiText;
class World;

// The GLSL sources of the UI program.
[[nodiscard]] const char* uiVertexShader();
[[nodiscard]] const char* uiFragmentShader();

class UiPainter {
public:
    // `program` is built from the UI sources (or ones with the same inputs).
    UiPainter(World& world, gl::Program program);
    ~UiPainter();

    // Draws the canvas on a drawable of width x height pixels; adds to the counters.
    void paint(int width, int height, RenderStats& stats);
    // The texts the last paint drew, in drawing order (Renderer::textsDrawn).
    [[nodiscard]] std::vector<LaidText> textsDrawn();

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct CachedText {
        // What the picture was made from.
        std::string text;
        std::filesystem::path font;
        int pixelSize = 0;
        int alignment = 0;
        bool wrap = false;
        int boxWidth = 0;
        int boxHeight = 0;
        // The picture.
        gl::TextureName texture;
        int width = 0;
        int height = 0;
        int offsetX = 0;
        int offsetY = 0;
        bool missingFont = false;
        std::vector<LaidLine> lines;  // the layout record
        unsigned usedInFrame = 0;
    };
    struct DrawnText {
        const UiText* text;
        Rect2 screen;
    };

    GLuint spriteTexture(const std::filesystem::path& file);
    const CachedText& text(const UiText& text, float pixelsPerUnit, int boxWidth, int boxHeight,
                           RenderStats& stats);
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const float color[4], GLuint texture, RenderStats& stats);
    void flush(RenderStats& stats);

    World& world_;
    TextRenderer textRenderer_;
    gl::Program program_;
    GLint uScreen_ = -1;
    GLint uTexture_ = -1;
    gl::VertexArray vao_;
    gl::Buffer vbo_;
    gl::TextureName white_;
    gl::TextureName magenta_;
    std::unordered_map<std::string, gl::TextureName> sprites_;  // by file; missing ones: none
    std::unordered_map<const UiText*, CachedText> texts_;
    std::vector<DrawnText> drawn_;  // this frame's texts; their records stay in texts_
    std::vector<Vertex> batch_;
    GLuint batchTexture_ = 0;
    unsigned frame_ = 0;
};

}  // namespace samerti
