/*
 * Turns script text into a time-ordered list of typed actions, then plays that list into Input and
 * VirtualInput frame by frame. A line is split into words, the first word becomes the time, and
 * the rest goes to one parser that lives for the whole script, because whether a finger may begin,
 * move or end depends on earlier lines. The first bad line ends parsing with the file name and
 * line number. Playback walks the list with an index that only moves forward, so no action is
 * applied twice, and a tap carries its release over to the next call.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <type_traits>

#include "engine/input/VirtualInput.h"

namespace samerti {

namespace {

// A line's words: whitespace separates them, "double quotes" keep a name with spaces in one
// word, and # outside quotes starts a comment.
struct Words {
    std::vector<std::string> list;
    std::string error;
};

Words splitWords(std::string_view line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a space, so a file with CRLF line ends parses like one
        // with LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                words.error = "a quoted name is not closed";
                return words;
            }
            // The quotes are dropped and there is no escape for a quote inside a name. Two quotes
            // with nothing between them still add an empty word, which nonEmptyName turns away
            // where a name is expected.
            words.list.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // A bare word also stops at # or a quote, so tap#note gives just tap. The character at
            // i is none of the stop characters, so end is past i and the loop advances.
            const std::size_t end = line.find_first_of(" \t\r#\"", i);
            words.list.emplace_back(line.substr(i, end - i));
            i = end == std::string_view::npos ? line.size() : end;
        }
    }
    return words;
}

// The whole word must be the number: 12px leaves ptr at the p and is refused, as is a value too
// large for the type. from_chars ignores the locale, so the decimal mark is a point everywhere,
// and it takes no leading plus sign.
template <typename Number>
std::optional<Number> parseNumber(std::string_view word) {
    Number value{};
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    // from_chars reads inf and nan as valid floating-point numbers, so they have to be turned away
    // here.
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Parses the words after the time into one action, keeping track of which fingers are down.
class LineParser {
public:
    // Holds the caller's set by reference, so the set must outlive the parser.
    explicit LineParser(std::set<int>& fingersDown) : fingersDown_(fingersDown) {}

    // On failure returns nothing and leaves the reason in error().
    std::optional<InputScript::Action> parse(const std::vector<std::string>& w) {
        // Needs at least two words, which InputScript::parse checks before calling. w[0] is the
        // time, so the counts below include it: press NAME is three words.
        const std::string& verb = w[1];
        if (verb == "press" || verb == "release" || verb == "tap") {
            if (!expectCount(w, 3, verb + " NAME") || !nonEmptyName(w[2])) return std::nullopt;
            if (verb == "press") return InputScript::PressButton{w[2]};
            if (verb == "release") return InputScript::ReleaseButton{w[2]};
            return InputScript::TapButton{w[2]};
        }
        if (verb == "axis") {
            if (!expectCount(w, 4, "axis NAME VALUE") || !nonEmptyName(w[2])) return std::nullopt;
            auto value = number<float>(w[3], "an axis value");
            if (!value) return std::nullopt;
            return InputScript::SetAxis{w[2], *value};
        }
        if (verb == "key") return parseKey(w);
        if (verb == "mouse") return parseMouse(w);
        if (verb == "touch") return parseTouch(w);
        return fail("unknown action '" + verb + "' (press, release, tap, axis, key, mouse, touch)");
    }

    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::optional<InputScript::Action> parseKey(const std::vector<std::string>& w) {
        if (!expectCount(w, 4, "key down|up KEY")) return std::nullopt;
        if (w[2] != "down" && w[2] != "up") {
            return fail("unknown key action '" + w[2] + "' (down, up)");
        }
        const std::optional<Key> key = keyFromName(w[3]);
        if (!key) return fail("unknown key '" + w[3] + "'");
        return InputScript::KeyChange{*key, w[2] == "down"};
    }

    std::optional<InputScript::Action> parseMouse(const std::vector<std::string>& w) {
        // A line that stops at the verb gives an empty sub, which falls through to the unknown
        // action message instead of reading past the end of w.
        const std::string sub = w.size() > 2 ? w[2] : "";
        if (sub == "move" || sub == "to") {
            if (!expectCount(w, 5, "mouse " + sub + (sub == "move" ? " DX DY" : " X Y"))) {
                return std::nullopt;
            }
            auto x = number<float>(w[3], "pixels");
            // The second number is read only if the first was good, so error_ keeps the message
            // about the first bad one. An empty x leaves y empty too, and one test covers both.
            auto y = x ? number<float>(w[4], "pixels") : std::nullopt;
            if (!y) return std::nullopt;
            if (sub == "move") return InputScript::MouseMoveBy{{*x, *y}};
            return InputScript::MouseMoveTo{{*x, *y}};
        }
        if (sub == "down" || sub == "up") {
            if (!expectCount(w, 4, "mouse " + sub + " BUTTON")) return std::nullopt;
            auto button = parseNumber<int>(w[3]);
            if (!button || *button < 0 || *button >= Input::kMouseButtonCount) {
                return fail("mouse button must be 0 (left), 1 (right) or 2 (middle), got '" + w[3] +
                            "'");
            }
            return InputScript::MouseButtonChange{*button, sub == "down"};
        }
        return fail("unknown mouse action '" + sub + "' (move, to, down, up)");
    }

    std::optional<InputScript::Action> parseTouch(const std::vector<std::string>& w) {
        const std::string sub = w.size() > 2 ? w[2] : "";
        if (sub != "begin" && sub != "move" && sub != "end") {
            return fail("unknown touch action '" + sub + "' (begin, move, end)");
        }
        const bool end = sub == "end";
        if (!expectCount(w, end ? 4 : 6, "touch " + sub + (end ? " ID" : " ID X Y"))) {
            return std::nullopt;
        }
        auto id = parseNumber<int>(w[3]);
        if (!id || *id < 0) {
            return fail("a touch id must be a whole number >= 0, got '" + w[3] + "'");
        }
        // The set holds the fingers left down by the lines above, which are also earlier in time.
        // Begin 1, end 1, begin 1 passes; begin 1 twice with no end between them fails on the
        // second.
        const bool down = fingersDown_.contains(*id);
        if (sub == "begin" && down) return fail("touch " + w[3] + " is already down");
        if (sub != "begin" && !down) return fail("touch " + w[3] + " is not down");
        if (end) {
            // Frees the id, so a later line may begin it again.
            fingersDown_.erase(*id);
            return InputScript::TouchEnd{*id};
        }
        auto x = number<float>(w[4], "pixels");
        auto y = x ? number<float>(w[5], "pixels") : std::nullopt;
        if (!y) return std::nullopt;
        if (sub == "move") return InputScript::TouchMove{*id, {*x, *y}};
        fingersDown_.insert(*id);
        return InputScript::TouchBegin{*id, {*x, *y}};
    }

    bool expectCount(const std::vector<std::string>& w, std::size_t count,
                     const std::string& usage) {
        if (w.size() == count) return true;
        // The usage text starts after the time, so TIME is put in front to show the line as it
        // should be written.
        error_ = "expected 'TIME " + usage + "'";
        return false;
    }

    bool nonEmptyName(const std::string& name) {
        if (!name.empty()) return true;
        error_ = "a name may not be empty";
        return false;
    }

    template <typename Number>
    std::optional<Number> number(const std::string& word, std::string_view what) {
        auto value = parseNumber<Number>(word);
        if (!value) error_ = "expected a number (" + std::string(what) + "), got '" + word + "'";
        return value;
    }

    // Returning nullopt_t lets a caller store the message and leave with an empty optional in one
    // return statement.
    std::nullopt_t fail(std::string message) {
        error_ = std::move(message);
        return std::nullopt;
    }

    std::set<int>& fingersDown_;
    std::string error_;
};

// A stream prints up to six significant digits without trailing zeros, so 2.5 reads as 2.5 and not
// 2.500000 in the message.
std::string formatTime(double seconds) {
    std::ostringstream out;
    out << seconds;
    return out.str();
}

}  // namespace

// Empty text, or text with only blank lines and comments, is valid and gives a script with no
// actions.
Result<InputScript> InputScript::parse(std::string_view text, std::string_view fileName) {
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    InputScript script;
    std::set<int> fingersDown;
    LineParser lineParser(fingersDown);
    double previousTime = 0;
    int lineNumber = 0;
    std::size_t start = 0;
    // On the last line end is text.size(), so start becomes one more than that and the loop ends.
    // For a three-character text with its newline at index 1, start goes 0, 2, 4.
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        auto failure = [&](const std::string& message) {
            return fail(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + message);
        };
        Words words = splitWords(line);
        if (!words.error.empty()) return failure(words.error);
        // Skipped only after lineNumber was raised, so the numbers in messages match those in an
        // editor.
        if (words.list.empty()) continue;

        const std::optional<double> time = parseNumber<double>(words.list[0]);
        if (!time || *time < 0) {
            return failure("expected a time in seconds >= 0 at the start, got '" + words.list[0] +
                           "'");
        }
        // Equal times are allowed, and such actions are applied in file order. Playback stops at
        // the first action that is not due yet, so it relies on this order.
        if (*time < previousTime) {
            return failure("time " + words.list[0] + " is before the previous action's time " +
                           formatTime(previousTime));
        }
        // LineParser::parse reads the second word without checking that it is there.
        if (words.list.size() < 2) return failure("expected an action after the time");
        std::optional<Action> action = lineParser.parse(words.list);
        if (!action) return failure(lineParser.error());
        script.actions_.push_back({*time, lineNumber, std::move(*action)});
        previousTime = *time;
    }
    return script;
}

Result<InputScript> InputScript::load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // An empty file puts the failure on the text stream, not on file, so it passes the test below
    // and loads as a script with no actions.
    if (file) text << file.rdbuf();
    if (!file) return fail("cannot read input script " + path.string());
    return parse(text.str(), path.string());
}

// ---- playback ---------------------------------------------------------------------------------

namespace {

// Inherits from all the lambdas and merges their call operators into one overload set, so
// std::visit picks the one for the action's type. An action type with no matching lambda does not
// compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Deduces the base types from the lambdas in the braces, since lambda types have no names to write
// out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

InputScriptPlayer::InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

void InputScriptPlayer::apply(double unscaledTime, Input& input, VirtualInput& virtualInput) {
    // Releases come before new presses, so a button tapped again in this call is let go first.
    // Otherwise press would find it still held and do nothing.
    for (const std::string& name : tapped_) virtualInput.release(name);
    tapped_.clear();

    const auto& actions = script_.actions();
    // Applies everything due, so one long frame may take several actions. With the clock at
    // 0.09995 an action at 0.1 is due, because 0.09995 + 0.0001 is past it.
    for (; next_ < actions.size() && actions[next_].time <= unscaledTime + kTimeTolerance;
         ++next_) {
        std::visit(
            Overloaded{
                [&](const InputScript::PressButton& a) { virtualInput.press(a.name); },
                [&](const InputScript::ReleaseButton& a) { virtualInput.release(a.name); },
                [&](const InputScript::TapButton& a) {
                    virtualInput.press(a.name);
                    // Kept held until the next apply, so the frame in between can see the button
                    // as held.
                    tapped_.push_back(a.name);
                },
                [&](const InputScript::SetAxis& a) {
                    // Asks first because registerAxis logs a warning for a name that is already
                    // there.
                    if (!virtualInput.hasAxis(a.name)) virtualInput.registerAxis(a.name);
                    virtualInput.setAxis(a.name, a.value);
                },
                [&](const InputScript::KeyChange& a) {
                    a.down ? input.keyDown(a.key) : input.keyUp(a.key);
                },
                [&](const InputScript::MouseMoveBy& a) {
                    input.mouseMoveBy(a.delta);
                    // The position must be updated before mouseMoved, which sends it on as the
                    // finger's position.
                    mousePosition_ += a.delta;
                    mouseMoved(input);
                },
                [&](const InputScript::MouseMoveTo& a) {
                    input.mouseMoveTo(a.position);
                    mousePosition_ = a.position;
                    mouseMoved(input);
                },
                [&](const InputScript::MouseButtonChange& a) {
                    input.mouseButton(a.button, a.down);
                    // The button change has already gone to Input. Only button 0 doubles as a
                    // finger, and only when mouseAsTouch_ is on.
                    if (a.button != 0 || !mouseAsTouch_) return;
                    // A locked cursor stops a finger from beginning, but the release branch does
                    // not ask about the lock, so a finger begun before locking still ends.
                    // mouseFingerDown_ pairs the two: a release with no begun finger sends no
                    // touchEnd.
                    if (a.down && !mouseFingerDown_ && !input.cursorLocked()) {
                        mouseFingerDown_ = true;
                        input.touchBegin(0, mousePosition_);
                    } else if (!a.down && mouseFingerDown_) {
                        mouseFingerDown_ = false;
                        input.touchEnd(0);
                    }
                },
                [&](const InputScript::TouchBegin& a) { input.touchBegin(a.fingerId, a.position); },
                [&](const InputScript::TouchMove& a) { input.touchMove(a.fingerId, a.position); },
                [&](const InputScript::TouchEnd& a) { input.touchEnd(a.fingerId); },
            },
            actions[next_].action);
    }
}

// While the cursor is locked the finger stays put but mousePosition_ keeps changing, so the first
// move after unlocking sends the finger straight to the current position.
void InputScriptPlayer::mouseMoved(Input& input) {
    if (mouseFingerDown_ && !input.cursorLocked()) input.touchMove(0, mousePosition_);
}

// When the last action is a tap, one more apply is needed before this turns true.
bool InputScriptPlayer::finished() const {
    return next_ == script_.actions().size() && tapped_.empty();
}

}  // namespace samerti
