#pragma once
// Walks every failure point of a writer with the fault injection of engine/disk_io.h: the
// writer runs once with its first fallible call failing, once with its second, and so on,
// until a run meets no fault at all (which must succeed). Needs a build with ONDRIVEL_FAULTS;
// the caller skips otherwise.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/disk_io.h"

namespace ondrivel::test {

// `setup` puts the state back before each run (with no fault armed); `attempt` runs the
// writer and returns whether it said it succeeded; `check(said)` judges what it left behind.
// Returns how many failure points there were.
inline int walk_failure_points(const std::function<void()>& setup,
                               const std::function<bool()>& attempt,
                               const std::function<void(bool said)>& check) {
    int points = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        setup();
        io::arm_fault_any(n);
        const bool said = attempt();
        const bool fired = io::fault_fired();
        io::disarm_faults();
        if (!fired) {
            EXPECT_TRUE(said) << "a run without a fault failed";
            return points;
        }
        ++points;
        check(said);
    }
}

}  // namespace ondrivel::test
