#pragma once
// The one way a load, a parse or a build reports how it went: a value, or a message that says
// what to fix. Everything in the engine that reads a file, parses a text or builds something from
// content returns a Result; nothing of that kind throws, fills an out-parameter or answers with an
// empty string for success.
//
//   Result<Clip> readClip(const std::filesystem::path& file);
//
//   Result<Clip> clip = readClip(path);
//   if (!clip) {
//       Log::error("clip " + path.string() + ": " + clip.error());
//       return;
//   }
//   play(*clip);
//
// Making one:
//   return clip;                                   // success: the value converts
//   return fail("line 3: expected a number");      // failure: the message converts
//   return other.failure();                        // pass another Result's failure up as it is
//   return Result<void>{};                         // success of a Result<void> (or `return ok();`)
//
// Messages: what went wrong and where, in words a level author can act on ("line 7: unknown key
// 'Spce'"). The caller that knows more (the file, the object, the field) puts it in front with
// `context`, so a message grows outward as it is passed up: "rumah.json: object Door3: ...".
//
// Cheap: a Result is the value or the message, never both; moving one moves what it holds.
// [[nodiscard]]: ignoring a Result is a compile warning, since ignoring a failure is a bug.

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace samerti {

// A failure on its way into a Result of any type.
struct Failure {
    std::string message;
};

[[nodiscard]] inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Failure>, "a Result never holds a Failure");

public:
    // Implicit on purpose: `return value;` and `return fail(...);` read as what they mean.
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok() (asserted in debug builds).
    [[nodiscard]] T& value() & {
        assert(ok());
        return *std::get_if<0>(&state_);
    }
    [[nodiscard]] const T& value() const& {
        assert(ok());
        return *std::get_if<0>(&state_);
    }
    [[nodiscard]] T&& value() && {
        assert(ok());
        return std::move(*std::get_if<0>(&state_));
    }
    [[nodiscard]] T& operator*() & { return value(); }
    [[nodiscard]] const T& operator*() const& { return value(); }
    [[nodiscard]] T&& operator*() && { return std::move(*this).value(); }
    [[nodiscard]] T* operator->() { return &value(); }
    [[nodiscard]] const T* operator->() const { return &value(); }

    // The message; only when !ok() (asserted in debug builds).
    [[nodiscard]] const std::string& error() const {
        assert(!ok());
        return std::get_if<1>(&state_)->message;
    }
    // The failure, to pass up as the failure of a Result of another type.
    [[nodiscard]] Failure failure() const { return Failure{error()}; }

    // Puts `where` in front of the message of a failure ("where: message"); a success passes.
    [[nodiscard]] Result context(std::string_view where) && {
        if (!ok()) {
            auto& message = std::get_if<1>(&state_)->message;
            message.insert(0, std::string(where) + ": ");
        }
        return std::move(*this);
    }

private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;  // success
    Result(Failure failure) : message_(std::move(failure.message)), failed_(true) {}

    [[nodiscard]] bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] const std::string& error() const {
        assert(!ok());
        return message_;
    }
    [[nodiscard]] Failure failure() const { return Failure{error()}; }

    [[nodiscard]] Result context(std::string_view where) && {
        if (failed_) message_.insert(0, std::string(where) + ": ");
        return std::move(*this);
    }

private:
    std::string message_;
    bool failed_ = false;
};

// The success of a Result<void>.
[[nodiscard]] inline Result<void> ok() { return {}; }

}  // namespace samerti
