#pragma once
// Watches the main thread for an unresponsive app: when no frame has finished for
// kLimitSeconds while watching is on, it says so in the log (once per stall, and once more
// when frames come again). The frame loop reports each finished frame and the app going to the
// background, where no frames are due. The game turns watching on and off; the watching itself
// runs on a thread of its own, so it can speak while the main thread is stuck.

namespace ondrivel {

class FrameWatchdog {
  public:
    static constexpr double kLimitSeconds = 5.0;

    virtual ~FrameWatchdog() = default;

    // Watching on, counting from now (again, when it was on already), or off.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool watching() const = 0;

    // Frame loop side (main thread).
    virtual void frame_finished() = 0;
    virtual void set_app_paused(bool paused) = 0;

    // Holds the calling thread, the main thread, a second past the limit: a developer's way to
    // see the report.
    virtual void stall_for_test() = 0;
};

}  // namespace ondrivel
