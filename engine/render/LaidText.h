#pragma once
// LaidText: how the renderer laid out a UI text, so tests and tools can read what a frame shows
// without reading its pixels (Renderer::textsDrawn).
//
//   LaidGlyph   one shaped glyph: its id in the font, the byte of the text it came from, and the
//               glyph the font's character map gives that letter on its own
//   LaidRun     a stretch of one script on a line, shaped as a whole with its direction
//   LaidLine    one line after wrapping, its runs where they are drawn
//   LaidText    a text of the canvas as drawn in the last frame
//
// A glyph that differs from its letter's plain glyph is a contextual form or a ligature: Arabic
// letters drawn joined show it on nearly every glyph, letters drawn one by one on none. Right to
// left runs list their glyphs in drawing order from the left, so their clusters count down.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Rect2.h"

namespace samerti {

class UiText;

struct LaidGlyph {
    std::uint32_t glyph = 0;    // glyph id in the run's font
    std::uint32_t cluster = 0;  // byte offset, within the run's text, of the letter it shows
    std::uint32_t plain = 0;    // the character map's glyph for that letter (its isolated form)
    float advance = 0;          // pixels
};

struct LaidRun {
    std::string text;  // UTF-8, the run's part of the line
    bool arabic = false;
    bool rightToLeft = false;
    std::string font;               // the font file it was drawn with
    int x = 0;                      // pixels from the left edge of the text's picture
    int width = 0;                  // pixels, as drawn
    std::vector<LaidGlyph> glyphs;  // drawing order, left to right
};

struct LaidLine {
    std::string text;           // the whole line, logical order
    bool rightToLeft = false;   // the paragraph runs from the right
    std::vector<LaidRun> runs;  // logical order; a right-to-left line's first run is rightmost
};

struct LaidText {
    const UiText* source = nullptr;  // valid while that component lives
    std::string object;              // the name of its scene object
    Rect2 screen;                    // its rectangle in screen pixels, origin bottom-left
    std::vector<LaidLine> lines;     // top first; the whole text, typed out or not
    bool missingFont = false;        // drawn as a magenta box instead
};

}  // namespace samerti
