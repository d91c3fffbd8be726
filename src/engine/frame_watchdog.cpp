/*
 * Notices when the main thread stops finishing frames and logs each stall once. frame_finished()
 * stamps the time, and check(), called by the optional own thread or from outside, compares that
 * stamp with the clock. It warns once the gap reaches kLimitSeconds and logs a recovery when a
 * newer stamp appears.
 */
#include "engine/frame_watchdog.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace ondrivel {

namespace {

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

}  // namespace

NativeFrameWatchdog::NativeFrameWatchdog(Log& log, Clock clock, Sleep sleep, bool own_thread)
    : log_(log), clock_(std::move(clock)), sleep_(std::move(sleep)), own_thread_(own_thread) {
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    if (!sleep_) {
        sleep_ = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
    }
    last_frame_ = clock_();
}

NativeFrameWatchdog::~NativeFrameWatchdog() {
    {
        std::lock_guard<std::mutex> lock(thread_mutex_);
        // Set under the mutex that run() holds while testing it, so the notification cannot fall
        // between that test and the wait.
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void NativeFrameWatchdog::start() {
    // A fresh stamp keeps the time before watching began from counting as a stall.
    last_frame_ = clock_();
    watching_ = true;
    if (own_thread_ && !thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void NativeFrameWatchdog::stop() {
    // The thread keeps running and only new warnings are held back; start() then reuses it.
    watching_ = false;
}

void NativeFrameWatchdog::frame_finished() {
    last_frame_ = clock_();
}

void NativeFrameWatchdog::set_app_paused(bool paused) {
    // Coming back counts as a frame: the time in the background was no stall.
    last_frame_ = clock_();
    paused_ = paused;
}

void NativeFrameWatchdog::stall_for_test() {
    const double hold = kLimitSeconds + 1.0;
    log_.info("holding the main thread for " + seconds_text(hold) + " to test the watchdog");
    sleep_(hold);
}

bool NativeFrameWatchdog::check() {
    std::lock_guard<std::mutex> lock(check_mutex_);
    const double last = last_frame_;
    const double now = clock_();
    // stall_since_ is the last stamp before the stall. With that at 100 s and the next frame at
    // 112 s, the log says 12.0 s.
    if (reported_ && last > stall_since_) {
        reported_ = false;
        log_.info("the main thread is responding again after " + seconds_text(last - stall_since_));
    }
    if (!reported_ && watching_ && !paused_ && now - last >= kLimitSeconds) {
        reported_ = true;
        stall_since_ = last;
        log_.warn("the main thread has not finished a frame for " + seconds_text(now - last) +
                  ": the app is not responding");
    }
    return reported_;
}

void NativeFrameWatchdog::run() {
    std::unique_lock<std::mutex> lock(thread_mutex_);
    while (!quit_) {
        wake_.wait_for(lock, std::chrono::duration<double>(kCheckInterval));
        if (quit_) break;
        // Released during the check so that the destructor can set quit_ without waiting for it.
        lock.unlock();
        check();
        lock.lock();
    }
}

}  // namespace ondrivel
