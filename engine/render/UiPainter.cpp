/*
 * Draws the Ui service's draw list over the frame as alpha-blended triangles, in list order, so
 * later items cover earlier ones. paint() turns each visible item into a quad; quad() gathers
 * vertices while the texture stays the same, and flush() sends them in one draw call. Sprites are
 * loaded on first use and kept. Text pictures are kept by UiText address and dropped at the end of
 * a painted frame that did not use them, which the frame counter decides. textsDrawn() reads the
 * records the last paint() left, so the UiText objects it drew must still exist.
 */
#include "engine/render/UiPainter.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace samerti {
namespace {

// Maps pixels to clip space: on a screen 1280 wide, x = 320 gives 320 / 1280 * 2 - 1 = -0.5. The
// three locations must match the attribute setup in the UiPainter constructor.
const char* kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;  // pixels, origin bottom-left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The vertex colour multiplies the texel, so a white texture yields the plain colour and the
// vertex alpha fades any picture.
const char* kUiFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace

const char* uiVertexShader() { return kUiVertexShader; }
const char* uiFragmentShader() { return kUiFragmentShader; }

// Needs a current GL context. A program without one of the two uniforms gives location -1, which
// glUniform calls ignore.
UiPainter::UiPainter(World& world, gl::Program program)
    : world_(world), program_(std::move(program)) {
    uScreen_ = glGetUniformLocation(program_.get(), "uScreen");
    uTexture_ = glGetUniformLocation(program_.get(), "uTexture");
    vao_ = gl::makeVertexArray();
    vbo_ = gl::makeBuffer();
    // The vertex array remembers the attribute layout and the buffer bound at each
    // glVertexAttribPointer call, so the buffer has to be bound first. Afterwards paint() only
    // binds the vertex array.
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    const std::uint8_t magenta[4] = {255, 0, 255, 255};
    // A single white texel lets images without a sprite go through the same shader and share a
    // batch; magenta stands in for what could not be loaded.
    white_ = gl::uploadTexture(1, 1, white, false, false);
    magenta_ = gl::uploadTexture(1, 1, magenta, false, false);
}

UiPainter::~UiPainter() = default;

// Returns the texture of a sprite file, reading it the first time only. Entries are not removed
// while the painter lives, so a file changed on disk later is not noticed.
GLuint UiPainter::spriteTexture(const std::filesystem::path& file) {
    auto it = sprites_.find(file.string());
    if (it == sprites_.end()) {
        gl::TextureName name;
        if (Result<Texture> image = readImage(file))
            name =
                gl::uploadTexture(image->width, image->height, image->pixels.data(), false, false);
        else Log::warning("sprite " + file.string() + ": " + image.error() + "; drawn in magenta");
        // A failed read is stored too, as an empty name: the file is not tried again and the
        // warning is not repeated every frame.
        it = sprites_.emplace(file.string(), std::move(name)).first;
    }
    return it->second.get() ? it->second.get() : magenta_.get();
}

// Returns the cached picture of a text, laying it out again only if something it was made from has
// changed. Colour is not compared because it is applied as a tint when drawing, so a fade costs no
// new layout. The reference holds until the entry is erased, which paint() does only after its
// loop.
const UiPainter::CachedText& UiPainter::text(const UiText& t, float pixelsPerUnit, int boxWidth,
                                             int boxHeight, RenderStats& stats) {
    CachedText& c = texts_[&t];
    c.usedInFrame = frame_;
    const std::string_view visible = t.visibleText();
    const std::filesystem::path font = t.font ? t.font->file : std::filesystem::path();
    // Font size 24 at 1.5 pixels per unit gives 36. The lower limit of 1 also means a new entry,
    // whose pixelSize is 0, can never pass for a match below.
    const int pixelSize = std::max(1, int(std::lround(t.fontSize * pixelsPerUnit)));
    if (c.pixelSize == pixelSize && c.text == visible && c.font == font &&
        c.alignment == int(t.alignment) && c.wrap == t.wrap && c.boxWidth == boxWidth &&
        c.boxHeight == boxHeight)
        return c;

    ++stats.textLayouts;
    TextRequest request;
    request.text = t.text;
    request.visibleBytes = visible.size();
    request.font = font;
    request.pixelSize = pixelSize;
    request.alignment = t.alignment;
    request.wrap = t.wrap;
    request.boxWidth = boxWidth;
    request.boxHeight = boxHeight;
    TextPicture picture = textRenderer_.render(request);

    c.text = visible;
    c.font = font;
    c.pixelSize = pixelSize;
    c.alignment = int(t.alignment);
    c.wrap = t.wrap;
    c.boxWidth = boxWidth;
    c.boxHeight = boxHeight;
    c.width = picture.bitmap.width;
    c.height = picture.bitmap.height;
    c.offsetX = picture.offsetX;
    c.offsetY = picture.offsetY;
    c.missingFont = picture.missingFont;
    c.lines = std::move(picture.lines);
    // The old picture goes even when the new one is empty; otherwise a text that now shows nothing
    // would still be drawn with its former glyphs.
    c.texture.reset();
    if (c.width > 0 && c.height > 0)
        c.texture =
            gl::uploadTexture(c.width, c.height, picture.bitmap.pixels.data(), false, false);
    return c;
}

// Adds a rectangle as two triangles sharing the diagonal from (x0, y0) to (x1, y1), six vertices
// in all.
void UiPainter::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     const float color[4], GLuint texture, RenderStats& stats) {
    // What is batched belongs to the old texture, so it must be flushed before batchTexture_
    // changes. Textures A, A, B, A in a row thus cost three draw calls.
    if (texture != batchTexture_) {
        flush(stats);
        batchTexture_ = texture;
    }
    const float r = color[0], g = color[1], b = color[2], a = color[3];
    batch_.insert(batch_.end(), {{x0, y0, u0, v0, r, g, b, a},
                                 {x1, y0, u1, v0, r, g, b, a},
                                 {x1, y1, u1, v1, r, g, b, a},
                                 {x0, y0, u0, v0, r, g, b, a},
                                 {x1, y1, u1, v1, r, g, b, a},
                                 {x0, y1, u0, v1, r, g, b, a}});
    ++stats.uiQuads;
}

// Relies on the program, vertex array and blending that paint() has set. An empty batch costs
// nothing, so callers need not check.
void UiPainter::flush(RenderStats& stats) {
    if (batch_.empty()) return;
    // The array buffer binding is not part of the vertex array's state, so it is bound again
    // before the upload.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(Vertex)), batch_.data(),
                 GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    ++stats.drawCalls;
    batch_.clear();
}

// Copies the layout records, so the glyphs filled in here do not touch the cache.
std::vector<LaidText> UiPainter::textsDrawn() {
    std::vector<LaidText> texts;
    texts.reserve(drawn_.size());
    for (const DrawnText& d : drawn_) {
        const auto it = texts_.find(d.text);
        if (it == texts_.end()) continue;
        LaidText& t = texts.emplace_back(LaidText{d.text, d.text->object().name(), d.screen,
                                                  it->second.lines, it->second.missingFont});
        // Shaped here, on request, so that a frame that lays a text out does not pay for it.
        for (LaidLine& line : t.lines)
            for (LaidRun& run : line.runs)
                run.glyphs = textRenderer_.glyphs(run, it->second.pixelSize);
    }
    return texts;
}

void UiPainter::paint(int width, int height, RenderStats& stats) {
    // Advanced before anything is marked, so usedInFrame == frame_ means used in this paint.
    // Clearing drawn_ ahead of the early returns keeps textsDrawn() from reporting an older frame.
    ++frame_;
    drawn_.clear();
    const Ui* ui = world_.tryService<Ui>();
    if (!ui) return;
    const std::vector<UiDrawItem>& items = ui->drawList();
    if (items.empty()) {
        texts_.clear();
        return;
    }

    // Without depth testing or depth writes, list order alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target's coverage stays right: 0.5 over an opaque
    // pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.get());
    glUniform2f(uScreen_, float(width), float(height));
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.get());
    batchTexture_ = 0;

    for (const UiDrawItem& item : items) {
        const Color c = item.graphic->color;
        if (c.a <= 0) {
            // A text faded out keeps its picture for when it fades back in.
            if (item.text)
                if (auto it = texts_.find(item.text); it != texts_.end())
                    it->second.usedInFrame = frame_;
            continue;
        }
        const Rect2 rect = item.layout.screen;
        if (const UiImage* image = item.image) {
            const Rect2 drawn =
                image->fillMethod == FillMethod::None ? rect : image->filledRect(rect);
            // A fill that leaves no width or height has nothing to show, so its sprite is not even
            // loaded.
            if (drawn.size.x <= 0 || drawn.size.y <= 0) continue;
            GLuint texture = white_.get();
            Rect2 uv{{0, 0}, {1, 1}};
            if (image->sprite) {
                texture = spriteTexture(image->sprite->file);
                // The texture is cropped along with the rectangle, so a partly filled sprite is
                // cut off and not squeezed.
                if (image->fillMethod != FillMethod::None) uv = image->filledUv();
            }
            const float colour[4] = {c.r, c.g, c.b, c.a};
            quad(drawn.min.x, drawn.min.y, drawn.max().x, drawn.max().y, uv.min.x, uv.min.y,
                 uv.max().x, uv.max().y, colour, texture, stats);
        } else if (const UiText* t = item.text) {
            // Its cache entry is not marked as used, so an earlier picture is released at the end
            // of this paint.
            if (t->text.empty()) continue;
            // The layout box is in whole pixels: widths of 199.6 and 200.3 both become 200 and
            // share one layout.
            const int boxWidth = int(std::lround(rect.size.x));
            const int boxHeight = int(std::lround(rect.size.y));
            const CachedText& cached =
                text(*t, item.layout.unitsToPixels.y, boxWidth, boxHeight, stats);
            // Recorded before the checks below, so textsDrawn() also reports texts with a missing
            // font or an empty picture.
            drawn_.push_back({t, rect});
            if (cached.missingFont) {
                const float colour[4] = {1, 0, 1, c.a};
                quad(rect.min.x, rect.min.y, rect.max().x, rect.max().y, 0, 0, 1, 1, colour,
                     magenta_.get(), stats);
                continue;
            }
            if (!cached.texture.get()) continue;
            // Whole pixels keep the glyphs sharp.
            const float x0 = std::round(rect.min.x) + float(cached.offsetX);
            const float y0 = std::round(rect.min.y) + float(cached.offsetY);
            const float colour[4] = {c.r, c.g, c.b, c.a};
            quad(x0, y0, x0 + float(cached.width), y0 + float(cached.height), 0, 0, 1, 1, colour,
                 cached.texture.get(), stats);
        }
    }
    // The batch holds bare texture names, so the last quads must be drawn before the clean-up
    // below frees any text picture.
    flush(stats);
    // Sets fixed values, not those found on entry: code that runs next gets depth testing and
    // depth writes on, and blending off.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);

    // Texts no longer drawn give their pictures back.
    std::erase_if(texts_, [this](const auto& entry) { return entry.second.usedInFrame != frame_; });
}

}  // namespace samerti
