/*
 * Turns a UTF-8 text into a white-on-transparent picture and a record of its lines and runs.
 * render gets byte ranges from breakLines, lets shapeRuns split each range by script, choose fonts
 * and measure, then draws the runs and works out the offsets in the box. Fonts, HarfBuzz shapers
 * and line breaks are kept between calls, and runs only borrow their font, so they must not
 * outlive the renderer. Direction and script are settings on a shared font, so they are set again
 * before each measuring or drawing. glyphs works apart from render, shaping one recorded run with
 * HarfBuzz directly.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>  // the Unicode script of each character, the glyphs of the layout record

#include "engine/core/Log.h"

namespace samerti {
namespace {

// Decodes the code point at `at` and steps past it; a malformed byte reads as U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& at) {
    // The caller must make sure that `at` is below s.size().
    const auto b = static_cast<unsigned char>(s[at]);
    // The high bits of the first byte give the sequence length; 0 marks a byte that cannot start
    // one, such as a stray continuation byte.
    int length = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xe  ? 3
                 : (b >> 3) == 0x1e ? 4
                                    : 0;
    // Stepping a single byte on bad input keeps the callers' loops moving and lets decoding pick
    // up again at the next valid start byte.
    if (length == 0 || at + size_t(length) > s.size()) {
        ++at;
        return 0xfffd;
    }
    // The mask drops the length bits: for C3 A9 the length is 2, 0xC3 & 0x1F is 3, and the loop
    // makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = length == 1 ? b : b & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(s[at + size_t(i)]);
        if ((c & 0xc0) != 0x80) {
            ++at;
            return 0xfffd;
        }
        cp = (cp << 6) | (c & 0x3f);
    }
    at += size_t(length);
    return cp;
}

// Latin stands for every script that is neither neutral nor Arabic, so Greek or Cyrillic letters
// count as Latin here.
enum class Kind { Neutral, Latin, Arabic };

Kind kindOf(char32_t cp) {
    const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), cp);
    // Spaces, digits and punctuation are Common and combining marks are often Inherited; as
    // neutrals they stay with the letters around them and do not split a run.
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
        return Kind::Neutral;
    return script == HB_SCRIPT_ARABIC ? Kind::Arabic : Kind::Latin;
}

// Asks fontconfig for the sans-serif font closest to the language. A match is the nearest font it
// has, not a promise that the font covers the language.
std::optional<std::filesystem::path> fontconfigFile(const char* language) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) return std::nullopt;
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    // The pattern holds its own copy of the language set, so this one can go at once.
    FcLangSetDestroy(languages);
    // Both substitutions have to come before FcFontMatch, which expects the configuration's rules
    // and the defaults to be filled in already.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<std::filesystem::path> file;
    FcChar8* name = nullptr;
    // `name` points into `match`, so the path is copied out before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
        file = std::filesystem::path(reinterpret_cast<const char*>(name));
    FcPatternDestroy(match);
    return file;
}

// A word: bytes [begin, end) of the text without spaces.
struct Span {
    size_t begin;
    size_t end;
};

}  // namespace

// The runs cover the text without gaps or overlaps, in reading order. Eight bytes of "Bapak : "
// followed by Arabic give [0, 8) Latin and [8, end) Arabic. An empty text gives no runs.
std::vector<ScriptRun> scriptRuns(std::string_view text) {
    std::vector<ScriptRun> runs;
    bool sawLetter = false;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = at;
        const Kind kind = kindOf(nextCodePoint(text, at));
        // The first character opens a run at byte 0 whatever its kind; if no letter ever follows,
        // it stays Latin.
        if (runs.empty()) runs.push_back({0, at, TextScript::Latin});
        if (kind == Kind::Neutral) {
            runs.back().end = at;
            continue;
        }
        const TextScript script = kind == Kind::Arabic ? TextScript::Arabic : TextScript::Latin;
        if (!sawLetter) {
            // Leading neutrals take the script of the first letter after them.
            sawLetter = true;
            runs.back().script = script;
            runs.back().end = at;
        } else if (runs.back().script != script) {
            // The new run begins at the letter that changed the script, so neutrals before it stay
            // with the previous run.
            runs.push_back({start, at, script});
        } else {
            runs.back().end = at;
        }
    }
    return runs;
}

bool startsRightToLeft(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const Kind kind = kindOf(nextCodePoint(text, at));
        if (kind != Kind::Neutral) return kind == Kind::Arabic;
    }
    // A text without letters, such as a number, runs left to right.
    return false;
}

std::optional<std::filesystem::path> defaultFontFile(TextScript script) {
    const std::filesystem::path debian =
        script == TextScript::Arabic
            ? "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf"
            : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    // The error_code overload reports trouble as false instead of throwing, so an unreadable path
    // falls through to fontconfig.
    if (std::filesystem::is_regular_file(debian, ec)) return debian;
    return fontconfigFile(script == TextScript::Arabic ? "ar" : "id");
}

// One measured stretch in a single font. `text` views the caller's string and `font` belongs to
// fonts_, so a Run is valid only while both live.
struct TextRenderer::Run {
    std::string_view text;
    TTF_Font* font;
    bool rightToLeft;
    int width;
};

// When SDL2_ttf does not start, ready_ stays false: open then returns nullptr for every file, and
// render reports missingFont instead of failing.
TextRenderer::TextRenderer() {
    if (TTF_Init() != 0) {
        Log::error(std::string("text: SDL2_ttf cannot start: ") + TTF_GetError());
        return;
    }
    ready_ = true;
}

TextRenderer::~TextRenderer() {
    for (auto& [font, shaper] : shapers_)
        if (shaper) hb_font_destroy(shaper);
    // Fonts must be closed before TTF_Quit, which shuts down the library they depend on. A null
    // entry is a file that did not open.
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ready_) TTF_Quit();
}

// Opens each file once per size. Failures are stored as nullptr too, so a bad file is not tried
// again at that size on every layout.
TTF_Font* TextRenderer::open(const std::filesystem::path& file, int pixelSize) {
    const auto key = std::make_pair(file.string(), pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = ready_ ? TTF_OpenFont(file.c_str(), pixelSize) : nullptr;
    // unreadable_ is keyed by file alone, so a file failing at several sizes is reported once.
    if (!font && !unreadable_[file.string()]) {
        unreadable_[file.string()] = true;
        Log::warning("font " + file.string() + " cannot be opened (" +
                     (ready_ ? TTF_GetError() : "no SDL2_ttf") +
                     "); its texts are drawn in magenta");
    }
    fonts_.emplace(key, font);
    // The reverse map lets render write the file name of a run's font into the record.
    if (font) fontFiles_.emplace(font, file.string());
    return font;
}

std::vector<LaidGlyph> TextRenderer::glyphs(const LaidRun& run, int pixelSize) {
    if (run.font.empty()) return {};
    // try_emplace does one lookup for both cases; `made` is true only when this file and size had
    // no shaper yet.
    auto [it, made] = shapers_.try_emplace(std::make_pair(run.font, pixelSize), nullptr);
    if (made) {
        hb_blob_t* blob = hb_blob_create_from_file(run.font.c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        // The face holds its own reference to the blob, and the font later to the face, so
        // dropping ours here frees nothing still in use.
        hb_blob_destroy(blob);
        // One em is pixelSize pixels, as SDL2_ttf opens the font (72 dots per inch).
        it->second = hb_font_create(face);
        hb_face_destroy(face);
        // HarfBuzz then works in 1/64 pixel. At 32 pixels the scale is 2048, and an advance of
        // 1184 comes back below as 18.5 pixels.
        hb_font_set_scale(it->second, pixelSize * 64, pixelSize * 64);
    }
    hb_font_t* font = it->second;
    if (!font) return {};
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, run.text.data(), int(run.text.size()), 0, int(run.text.size()));
    hb_buffer_set_direction(buffer, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.rightToLeft ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN);
    // This fills in only what is still unset, here the language; the direction and script set
    // above are kept.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<LaidGlyph> glyphs;
    glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // For UTF-8 input the cluster is a byte offset into run.text, so the letter a glyph came
        // from can be decoded there.
        size_t at = info[i].cluster;
        const char32_t letter = at < run.text.size() ? nextCodePoint(run.text, at) : 0;
        // `plain` is the glyph the font maps the letter to before shaping. Where it differs from
        // the shaped glyph, shaping replaced it, for example with a joining form; 0 means the font
        // has no such letter.
        hb_codepoint_t plain = 0;
        if (!hb_font_get_nominal_glyph(font, letter, &plain)) plain = 0;
        glyphs.push_back(
            {info[i].codepoint, info[i].cluster, plain, float(position[i].x_advance) / 64.0f});
    }
    hb_buffer_destroy(buffer);
    return glyphs;
}

// `missing` is only ever set to true, never cleared, so one flag can gather the result over many
// runs.
TTF_Font* TextRenderer::fontFor(std::string_view runText, TextScript script,
                                const std::filesystem::path& requested, int pixelSize,
                                bool& missing) {
    if (!requested.empty()) {
        TTF_Font* font = open(requested, pixelSize);
        // A requested font that does not open gives no fallback: the run is left without a font
        // and the flag is raised.
        if (!font) {
            missing = true;
            return nullptr;
        }
        // A Latin font asked to show a verse hands the Arabic letters to the Arabic font.
        size_t at = 0;
        // 0 means no letter found yet. Only the first letter that is not neutral is tested against
        // the font, and a run of neutrals alone keeps the requested font.
        char32_t letter = 0;
        while (at < runText.size() && !letter) {
            const char32_t cp = nextCodePoint(runText, at);
            if (kindOf(cp) != Kind::Neutral) letter = cp;
        }
        if (!letter || TTF_GlyphIsProvided32(font, Uint32(letter))) return font;
    }
    const std::optional<std::filesystem::path> file = defaultFontFile(script);
    if (!file) {
        const std::string name = script == TextScript::Arabic ? "(Arabic)" : "(Latin)";
        // Names in brackets share the map with file paths, so this warning also appears once per
        // script.
        if (!unreadable_[name]) {
            unreadable_[name] = true;
            Log::warning("no font found for " + name +
                         " text (install fonts-dejavu-core and "
                         "fonts-hosny-amiri); such texts are drawn in magenta");
        }
        missing = true;
        return nullptr;
    }
    TTF_Font* font = open(*file, pixelSize);
    if (!font) missing = true;
    return font;
}

// Returns the runs in reading order, also for Arabic lines; placing them from the right is left to
// render.
std::vector<TextRenderer::Run> TextRenderer::shapeRuns(std::string_view line,
                                                       const std::filesystem::path& font,
                                                       int pixelSize, bool& missing) {
    std::vector<Run> runs;
    for (const ScriptRun& r : scriptRuns(line)) {
        const std::string_view text = line.substr(r.begin, r.end - r.begin);
        TTF_Font* f = fontFor(text, r.script, font, pixelSize, missing);
        // A run without a font is dropped and takes no width, while the rest of the line is still
        // laid out.
        if (!f) continue;
        runs.push_back({text, f, r.rightToLeft(), 0});
        // Set before measuring, because the width of Arabic depends on its joined forms and the
        // font may still carry another run's settings.
        TTF_SetFontDirection(f, r.rightToLeft() ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, r.script == TextScript::Arabic ? "Arab" : "Latn");
        // SDL2_ttf needs a terminating zero, which a view into a longer line does not have.
        const std::string owned(text);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, owned.c_str(), &w, &h) == 0) runs.back().width = w;
    }
    return runs;
}

int TextRenderer::lineWidth(std::string_view line, const std::filesystem::path& font,
                            int pixelSize) {
    // The flag is dropped here; render learns of missing fonts from its own shapeRuns calls.
    bool missing = false;
    int width = 0;
    for (const Run& r : shapeRuns(line, font, pixelSize, missing)) width += r.width;
    return width;
}

// Finds or computes the byte range of each line. The result is a reference into breaks_, valid
// only until the next call, which may grow the vector or overwrite the entry.
const TextRenderer::Breaks& TextRenderer::breakLines(const TextRequest& request, int size) {
    const std::string_view text = request.text;
    // The key holds just what can move a break; visibleBytes, alignment and boxHeight are left
    // out, so a text being typed finds its entry each time.
    for (const Breaks& b : breaks_)
        if (b.pixelSize == size && b.wrap == request.wrap && b.boxWidth == request.boxWidth &&
            b.text == text && b.font == request.font.string())
            return b;

    Breaks made{std::string(text), request.font.string(), size, request.wrap, request.boxWidth, {}};
    size_t paragraph = 0;
    // With <= an empty text still gives one empty line, and so does the end of a text after a
    // final '\n': "a\n" gives [0, 1) and [2, 2).
    while (paragraph <= text.size()) {
        size_t paragraphEnd = text.find('\n', paragraph);
        if (paragraphEnd == std::string_view::npos) paragraphEnd = text.size();
        std::vector<Span> words;
        for (size_t i = paragraph; i < paragraphEnd;) {
            while (i < paragraphEnd && text[i] == ' ') ++i;
            const size_t start = i;
            while (i < paragraphEnd && text[i] != ' ') ++i;
            if (i > start) words.push_back({start, i});
        }
        if (words.empty()) made.lines.emplace_back(paragraph, paragraph);
        Span current{0, 0};
        bool open = false;
        // Greedy filling: words join the line while it fits. The first word is taken unmeasured,
        // which is how an overlong word gets a line to itself.
        for (const Span& w : words) {
            if (!open) {
                current = w;
                open = true;
                continue;
            }
            // The candidate spans the original bytes, so spaces between words on one line are
            // kept: "ab  cd" has words [0, 2) and [4, 6) and the candidate [0, 6). Spaces at a
            // break, or at either end of a paragraph, belong to no line.
            const Span candidate{current.begin, w.end};
            if (!request.wrap ||
                lineWidth(text.substr(candidate.begin, candidate.end - candidate.begin),
                          request.font, size) <= request.boxWidth) {
                current = candidate;
            } else {
                made.lines.emplace_back(current.begin, current.end);
                current = w;
            }
        }
        if (open) made.lines.emplace_back(current.begin, current.end);
        paragraph = paragraphEnd + 1;
    }
    if (breaks_.size() < kKeptBreaks) {
        breaks_.push_back(std::move(made));
        return breaks_.back();
    }
    // Once 16 entries are kept they are replaced in turn: the 17th new layout takes slot 0, the
    // 18th slot 1. A hit does not renew an entry.
    Breaks& slot = breaks_[nextBreaks_];
    nextBreaks_ = (nextBreaks_ + 1) % kKeptBreaks;
    slot = std::move(made);
    return slot;
}

TextPicture TextRenderer::render(const TextRequest& request) {
    TextPicture picture;
    const std::string_view text = request.text;
    const int size = std::max(request.pixelSize, 1);
    // Nothing below breaks lines again, so the kept entry stays put for this call.
    const std::vector<std::pair<size_t, size_t>>& lines = breakLines(request, size).lines;

    struct Line {
        // `full` is the whole line and fixes the layout; `visible` is the part drawn, shaped by
        // itself when the line is cut.
        std::vector<Run> full;
        std::vector<Run> visible;
        int width = 0;
        bool rightToLeft = false;
    };
    std::vector<Line> laid(lines.size());
    int blockWidth = 0, lineSkip = 0, ascent = 0;
    const size_t visibleEnd = std::min(request.visibleBytes, text.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto [lineBegin, lineEnd] = lines[i];
        const std::string_view full = text.substr(lineBegin, lineEnd - lineBegin);
        Line& l = laid[i];
        l.full = shapeRuns(full, request.font, size, picture.missingFont);
        l.rightToLeft = startsRightToLeft(full);
        for (const Run& r : l.full) {
            l.width += r.width;
            // The largest skip and ascent of the whole block serve every line, so lines are evenly
            // spaced even when their fonts differ.
            lineSkip = std::max(lineSkip, TTF_FontLineSkip(r.font));
            ascent = std::max(ascent, TTF_FontAscent(r.font));
        }
        blockWidth = std::max(blockWidth, l.width);
        // With visibleBytes 5 and lines [0, 3) and [4, 9), the first shows 3 bytes and the second
        // 1; a line starting at or after the limit shows none.
        const size_t shown = visibleEnd > lineBegin ? std::min(visibleEnd, lineEnd) - lineBegin : 0;
        l.visible = shown == full.size()
                        ? l.full
                        : shapeRuns(full.substr(0, shown), request.font, size, picture.missingFont);
    }
    // This relies on TextAlign numbering its values row by row, three to a row: 5 gives column 2
    // and row 1, middle right.
    const int column = int(request.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = int(request.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    // Places a line within the block, not the box: for a block of 100 and a line of 60 the start
    // is 0, 20 or 40.
    auto lineStart = [&](const Line& l) {
        return column == 0 ? 0 : column == 1 ? (blockWidth - l.width) / 2 : blockWidth - l.width;
    };
    for (size_t i = 0; i < laid.size(); ++i) {
        const Line& l = laid[i];
        LaidLine& record = picture.lines.emplace_back();
        record.text = std::string(text.substr(lines[i].first, lines[i].second - lines[i].first));
        record.rightToLeft = l.rightToLeft;
        // A right-to-left line starts at its right edge and steps back before each run: runs of 60
        // and 40 in a line of 100 starting at 0 get x 40, then 0.
        int x = l.rightToLeft ? lineStart(l) + l.width : lineStart(l);
        for (const Run& r : l.full) {
            if (l.rightToLeft) x -= r.width;
            const auto file = fontFiles_.find(r.font);
            // Arabic is the one script that runs right to left.
            record.runs.push_back({std::string(r.text),
                                   r.rightToLeft,
                                   r.rightToLeft,
                                   file != fontFiles_.end() ? file->second : std::string(),
                                   x,
                                   r.width,
                                   {}});
            if (!l.rightToLeft) x += r.width;
        }
    }
    // Nothing has a size, so there is no bitmap; the line record above is already complete and the
    // offsets stay 0.
    if (blockWidth == 0 || lineSkip == 0) return picture;
    const int blockHeight = lineSkip * int(laid.size());

    Texture& bitmap = picture.bitmap;
    bitmap.width = blockWidth;
    bitmap.height = blockHeight;
    // Colour is white even where alpha is 0, so drawing only has to write alpha, and blending
    // between neighbouring pixels does not darken the edges.
    bitmap.pixels.assign(size_t(blockWidth) * size_t(blockHeight) * 4, 0);
    for (size_t p = 0; p < bitmap.pixels.size(); p += 4)
        bitmap.pixels[p] = bitmap.pixels[p + 1] = bitmap.pixels[p + 2] = 255;

    for (size_t i = 0; i < laid.size(); ++i) {
        const Line& l = laid[i];
        const int start = lineStart(l);
        // Left to right the visible runs follow one another from the line's start; right to left
        // they start from its end, so a line being typed stays where it will be.
        int x = l.rightToLeft ? start + l.width : start;
        const int top = int(i) * lineSkip;
        for (const Run& r : l.visible) {
            if (l.rightToLeft) x -= r.width;
            // Several runs can share one font, and shapeRuns left it with the settings of
            // whichever run it measured last.
            TTF_SetFontDirection(r.font, r.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
            TTF_SetFontScriptName(r.font, r.rightToLeft ? "Arab" : "Latn");
            const std::string owned(r.text);
            SDL_Surface* glyphs =
                TTF_RenderUTF8_Blended(r.font, owned.c_str(), SDL_Color{255, 255, 255, 255});
            if (glyphs) {
                // A fixed format puts alpha in the top 8 bits of each 32-bit value, which the
                // shift below relies on.
                SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(glyphs);
                if (argb) {
                    SDL_LockSurface(argb);
                    // Lowers a font with a smaller ascent so that baselines meet: with a block
                    // ascent of 40 and a font ascent of 30, its surface starts 10 pixels further
                    // down.
                    const int dy = top + ascent - TTF_FontAscent(r.font);
                    for (int sy = 0; sy < argb->h; ++sy) {
                        const int by = dy + sy;
                        // A surface may be larger than the measured line, so rows and columns
                        // outside the bitmap are skipped.
                        if (by < 0 || by >= blockHeight) continue;
                        // Rows are `pitch` bytes apart, which can be more than the width times 4.
                        const auto* src = reinterpret_cast<const Uint32*>(
                            static_cast<const Uint8*>(argb->pixels) + sy * argb->pitch);
                        // `by` counts from the top while the bitmap stores its bottom row first,
                        // hence the flip.
                        std::uint8_t* dst = bitmap.pixels.data() +
                                            size_t(blockHeight - 1 - by) * size_t(blockWidth) * 4;
                        for (int sx = 0; sx < argb->w; ++sx) {
                            const int bx = x + sx;
                            if (bx < 0 || bx >= blockWidth) continue;
                            const auto alpha = std::uint8_t(src[sx] >> 24);
                            std::uint8_t& a = dst[size_t(bx) * 4 + 3];
                            // Neighbouring surfaces can overlap; the maximum keeps an empty pixel
                            // of a later run from erasing an earlier glyph.
                            a = std::max(a, alpha);
                        }
                    }
                    SDL_UnlockSurface(argb);
                    SDL_FreeSurface(argb);
                }
            }
            if (!l.rightToLeft) x += r.width;
        }
    }

    // A block wider than the box gives a negative offset when centred or right-aligned: (100 -
    // 140) / 2 = -20.
    const int hAlign = column == 0   ? 0
                       : column == 1 ? (request.boxWidth - blockWidth) / 2
                                     : request.boxWidth - blockWidth;
    // Measured up from the bottom of the box: for a height of 200 and a block of 80, lower gives
    // 0, middle 60 and upper 120.
    const int vAlign = row == 2   ? 0
                       : row == 1 ? (request.boxHeight - blockHeight) / 2
                                  : request.boxHeight - blockHeight;
    picture.offsetX = hAlign;
    picture.offsetY = vAlign;
    return picture;
}

}  // namespace samerti
