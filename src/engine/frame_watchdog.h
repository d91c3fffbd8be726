#pragma once
// The native FrameWatchdog: a checker thread that looks at the time of the last finished frame
// four times a second. Clock and sleep can be replaced (tests), and the thread left out, so
// check() can be driven by hand.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/frame_watchdog.h"
#include "platform/log.h"

namespace ondrivel {

class NativeFrameWatchdog : public FrameWatchdog {
  public:
    using Clock = std::function<double()>;          // monotonic seconds
    using Sleep = std::function<void(double)>;      // holds the calling thread that long
    static constexpr double kCheckInterval = 0.25;  // seconds between two looks

    // Empty clock or sleep: the steady clock and a real sleep. `own_thread` false leaves the
    // checking to whoever calls check().
    explicit NativeFrameWatchdog(Log& log, Clock clock = {}, Sleep sleep = {},
                                 bool own_thread = true);
    ~NativeFrameWatchdog() override;
    NativeFrameWatchdog(const NativeFrameWatchdog&) = delete;
    NativeFrameWatchdog& operator=(const NativeFrameWatchdog&) = delete;

    void start() override;
    void stop() override;
    bool watching() const override { return watching_; }
    void frame_finished() override;
    void set_app_paused(bool paused) override;
    void stall_for_test() override;

    // One look: reports a stall that reached the limit, or the end of one that was reported.
    // True while a reported stall lasts.
    bool check();

  private:
    void run();

    Log& log_;
    Clock clock_;
    Sleep sleep_;
    bool own_thread_;
    std::atomic<double> last_frame_{0.0};
    std::atomic<bool> watching_{false};
    std::atomic<bool> paused_{false};
    // Checker side.
    std::mutex check_mutex_;
    bool reported_ = false;
    double stall_since_ = 0.0;
    // The thread.
    std::mutex thread_mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace ondrivel
