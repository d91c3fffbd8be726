#pragma once
// What a component schedules: named calls and routines, run on the main thread. Each belongs to
// the component that made it: destroying the component drops both, deactivating its object ends
// its routines while its named calls go on.
//
// Named calls, `invoke(name, delay, fn)` and `invoke_repeating(name, delay, period, fn)`, fall
// due on the game clock (they stand still at time scale 0) and run at step 5 of the frame
// (platform/engine.h), after the per-frame steps, in the order they fall due.
//
// Routines are C++20 coroutines:
//
//   Routine Blink::flash() {
//       co_await WaitSeconds{0.5};        // game clock: stands still at time scale 0
//       co_await WaitRealSeconds{2};      // real clock: runs on during a pause
//       co_await WaitEndOfFrame{};        // after the frame's other steps
//       co_await WaitUntil{[&] { return request.done(); }};
//       co_await fade();                  // another Routine, run to its end first
//   }
//   start_routine(flash());
//
// A routine runs at once up to its first wait. Waits are checked once per frame (after the
// named calls). Write routines as member functions: a coroutine lambda reads its captures
// through the lambda object, so that object must outlive the routine.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace ondrivel {

class Component;
class Time;

struct WaitSeconds {
    double seconds;
};
struct WaitRealSeconds {
    double seconds;
};
struct WaitEndOfFrame {};
// Resumes in the first frame after the one it was awaited in.
struct WaitNextFrame {};
// Resumes once the condition holds (a finished download, a loaded ad); checked every frame.
struct WaitUntil {
    std::function<bool()> done;
};

class Routine {
  public:
    enum class Wait { None, NextFrame, GameTime, RealTime, EndOfFrame, Until };
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0.0;
        std::uint64_t frame = 0;
        std::function<bool()> condition;
        const Time* clock = nullptr;
        Handle child{};
        Handle parent{};
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ToParent {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle h) noexcept {
                    if (h.promise().parent) return h.promise().parent;
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ToParent{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle) noexcept {}
            void await_resume() noexcept {}
        };
        Suspend await_transform(WaitSeconds w);
        Suspend await_transform(WaitRealSeconds w);
        Suspend await_transform(WaitEndOfFrame);
        Suspend await_transform(WaitNextFrame);
        Suspend await_transform(WaitUntil w);

        struct Sub;
        Sub await_transform(Routine&& r);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Engine side.
    Handle handle() const { return handle_; }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_{};
};

// Awaiting a Routine runs it as a sub-routine; the caller resumes when it ends.
struct Routine::promise_type::Sub {
    Routine routine;
    Handle parent{};
    bool await_ready() noexcept { return !routine.handle_ || routine.handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle p) noexcept {
        parent = p;
        auto& c = routine.handle_.promise();
        c.parent = p;
        c.clock = p.promise().clock;
        p.promise().child = routine.handle_;
        return routine.handle_;
    }
    void await_resume() {
        if (parent) parent.promise().child = {};
        // A failed sub-routine fails its caller too.
        if (routine.handle_ && routine.handle_.promise().error)
            std::rethrow_exception(routine.handle_.promise().error);
    }
};

inline Routine::promise_type::Sub Routine::promise_type::await_transform(Routine&& r) {
    return Sub{std::move(r)};
}

// The named calls and routines of a component (a base of Component, and of nothing else). They
// reach the engine through the component's object, so they do nothing before it is in a scene.
class Scheduled {
  public:
    // A call of `fn` after `delay` game seconds. A repeating call first runs after `delay`,
    // then every `period` game seconds until cancelled.
    void invoke(const std::string& name, double delay, std::function<void()> fn);
    void invoke_repeating(const std::string& name, double delay, double period,
                          std::function<void()> fn);
    // Cancels every pending call of that name on this component.
    void cancel_invoke(const std::string& name);
    void cancel_all_invokes();
    bool is_invoking(const std::string& name) const;

    // Runs the routine at once up to its first wait; returns an id for stop_routine (0 when the
    // component is not in an active object, where it would never be resumed).
    std::uint64_t start_routine(Routine routine);
    void stop_routine(std::uint64_t id);
    void stop_all_routines();

  private:
    friend class Component;
    Scheduled() = default;
    Component& self();
    const Component& self() const;
};

}  // namespace ondrivel
