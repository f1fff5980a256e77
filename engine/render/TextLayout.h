#pragma once
// Private to engine/render: text layout for the UI: scripts, fonts, shaping, wrapping and the
// picture of a text.
//
//   scripts    TextScript, ScriptRun, scriptRuns: where a text changes between Latin (and every
//              script without joining) and Arabic, and which way each part runs
//   fonts      defaultFontFile: DejaVu Sans for Latin, Amiri for Arabic
//   layout     TextRenderer::render: a text shaped by HarfBuzz through SDL2_ttf, wrapped into
//              a box and drawn as white glyphs on transparent pixels (the UI tints them), with
//              the record of its lines, runs and glyphs (LaidText.h)
//
// Shaping: every run is shaped as a whole with its script and direction set on its font, so
// Arabic letters take their joining forms and run right to left; a paragraph whose first strong
// letter is Arabic lays its runs out from the right. The glyphs of the record come from HarfBuzz
// given the same font file, script and direction as SDL2_ttf's own shaping of the run. Lines break
// at spaces when a line would be wider than the box (a word wider than the box stands alone on its
// line) and at '\n'.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/LaidText.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiText.h"

typedef struct _TTF_Font TTF_Font;
typedef struct hb_font_t hb_font_t;

namespace samerti {

enum class TextScript { Latin, Arabic };

// A stretch of UTF-8 text in one script: bytes [begin, end).
struct ScriptRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    TextScript script = TextScript::Latin;
    [[nodiscard]] bool rightToLeft() const { return script == TextScript::Arabic; }
};

// Splits a text into runs by script. Spaces, digits and punctuation belong to the run they are
// in (at the start of a text, to the first run that follows), so "Bapak : x" is one Latin run
// and a verse is one Arabic run.
[[nodiscard]] std::vector<ScriptRun> scriptRuns(std::string_view text);
// True when the first letter that has a direction is Arabic: the paragraph runs right to left.
[[nodiscard]] bool startsRightToLeft(std::string_view text);

// The font file the game uses for a script when a text names none: the Debian paths of
// fonts-dejavu-core and fonts-hosny-amiri, else what fontconfig offers for the script; nullopt
// when neither has one.
[[nodiscard]] std::optional<std::filesystem::path> defaultFontFile(TextScript script);

// What to lay out.
struct TextRequest {
    std::string_view text;                              // UTF-8; '\n' breaks a line
    std::size_t visibleBytes = std::string_view::npos;  // bytes drawn (the typewriter's part)
    std::filesystem::path font{};                       // empty: defaultFontFile per script
    int pixelSize = 32;                                 // font size in pixels, > 0
    TextAlign alignment = TextAlign::UpperLeft;
    bool wrap = true;
    int boxWidth = 0;   // pixels; the width lines wrap at
    int boxHeight = 0;  // pixels; for vertical alignment
};

struct TextPicture {
    Texture bitmap;   // white glyphs, coverage in alpha; empty for an empty text
    int offsetX = 0;  // where the bitmap's lower-left corner lies in the box, pixels
    int offsetY = 0;
    // Each laid-out line, top first; run x from the bitmap's left. The runs' glyphs are left
    // empty (drawing does not need them): TextRenderer::glyphs shapes them on request.
    std::vector<LaidLine> lines;
    bool missingFont = false;  // a font could not be opened (logged once per file)
};

// Owns SDL2_ttf and the fonts it opened. Main thread only.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    [[nodiscard]] TextPicture render(const TextRequest& request);

    // The glyphs HarfBuzz gives a run of a picture's record with the run's font file, script and
    // direction at `pixelSize` (LaidText.h); empty when the font cannot be read.
    [[nodiscard]] std::vector<LaidGlyph> glyphs(const LaidRun& run, int pixelSize);

    // Width in pixels of one line as it would be drawn (every run shaped).
    [[nodiscard]] int lineWidth(std::string_view line, const std::filesystem::path& font,
                                int pixelSize);

private:
    struct Run;
    // The font for a run: the requested one if it has the run's letters, else the script's
    // default; nullptr when no font opens.
    TTF_Font* fontFor(std::string_view runText, TextScript script,
                      const std::filesystem::path& requested, int pixelSize, bool& missing);
    TTF_Font* open(const std::filesystem::path& file, int pixelSize);
    std::vector<Run> shapeRuns(std::string_view line, const std::filesystem::path& font,
                               int pixelSize, bool& missing);

    // Where the lines of a text break, kept for the texts laid out last: a line being typed is
    // laid out again for every character, and its breaks do not move.
    struct Breaks {
        std::string text;
        std::string font;
        int pixelSize = 0;
        bool wrap = false;
        int boxWidth = 0;
        std::vector<std::pair<std::size_t, std::size_t>> lines;  // byte ranges
    };
    static constexpr std::size_t kKeptBreaks = 16;
    const Breaks& breakLines(const TextRequest& request, int pixelSize);

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<const TTF_Font*, std::string> fontFiles_;  // the file each open font came from
    std::map<std::pair<std::string, int>, hb_font_t*> shapers_;  // HarfBuzz's, by file and size
    std::vector<Breaks> breaks_;                                 // oldest first
    std::size_t nextBreaks_ = 0;              // the entry replaced next once kKeptBreaks are kept
    std::map<std::string, bool> unreadable_;  // files already reported
    bool ready_ = false;
};

}  // namespace samerti
