/*
 * Advances real time by the full step and game time by a capped, scaled step, zero while held.
 */
#include "platform/time.h"

#include <algorithm>

namespace ondrivel {

void Time::advance(double real_seconds) {
    real_seconds = std::max(0.0, real_seconds);
    real_delta_ = real_seconds;
    real_time_ += real_seconds;
    delta_ = held_ ? 0.0 : std::min(real_seconds, kMaxFrameTime) * time_scale_;
    time_ += delta_;
    ++frame_count_;
}

}  // namespace ondrivel
