#pragma once
// Routine: a timed routine written as a C++20 coroutine. A component starts one with
// startRoutine("name", Routine); inside, it waits with co_await:
//
//     Routine GameControll::WaitRestart() {
//         co_await seconds(3);        // game time: holds while the time scale is 0
//         lifesCountScreen->object().setActive(false);
//         Respawn();
//     }
//
// Waits: seconds(t) (game seconds, >= 0), realSeconds(t) (unscaled seconds, >= 0), nextFrame(),
// endOfFrame() (step 6 of this frame). Every wait but endOfFrame resumes in step 4 of a later
// frame, never the frame it was issued in, even seconds(0).
//
// A member routine uses `this`; it is safe because routines end with their component. A lambda
// routine must not capture locals by reference.

#include <coroutine>
#include <utility>

namespace samerti {

namespace detail {

enum class WaitKind { NextFrame, GameSeconds, RealSeconds, EndOfFrame };

struct Wait {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
};

}  // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::Wait wait;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();  // logs and ends the routine
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

struct WaitAwaiter {
    detail::Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = wait; }
    void await_resume() const noexcept {}
};

[[nodiscard]] inline WaitAwaiter seconds(double gameSeconds) {
    return {{detail::WaitKind::GameSeconds, gameSeconds}};
}
[[nodiscard]] inline WaitAwaiter realSeconds(double unscaledSeconds) {
    return {{detail::WaitKind::RealSeconds, unscaledSeconds}};
}
[[nodiscard]] inline WaitAwaiter nextFrame() { return {{detail::WaitKind::NextFrame, 0}}; }
[[nodiscard]] inline WaitAwaiter endOfFrame() { return {{detail::WaitKind::EndOfFrame, 0}}; }

}  // namespace samerti
