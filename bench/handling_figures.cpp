// The handling table: each catalogue aeroplane's figures from the flight trials (power cut,
// cruise hold, bank hold, stall, stabilised approach), one row each.
#include <cstdio>

#include "aircraft/aeroplane_tuning.h"
#include "aircraft/handling_trials.h"

int main() {
    using namespace ondrivel;
    // Eight columns. The row's format string below must keep the same cells in the same order, or
    // the figures end up under the wrong headings.
    std::printf(
        "| plane | stall | cruise (power) | cut: rise, sinking after, glide, speed/stall | "
        "hold 20 s | bank 3 s: turn, lost | stall: nose, speed/stall, rise | approach: touchdown "
        "at, speed, stopped at |\n|---|---|---|---|---|---|---|---|\n");
    for (int n = 0; n < kAeroplaneCount; ++n) {
        const HandlingFigures f = fly_handling_trials(n);
        // Prints the first seven cells and leaves the line open for the eighth. The string from
        // aeroplane_name lives until the call ends, so its c_str() is valid here.
        std::printf(
            "| %d %s | %.0f | %.0f (%.2f) | %.1f, %.1f s, %.1f:1, %.2f | ±%.1f | %.0f°, %.1f | "
            "%.0f°, %.2f, %.1f | ",
            n, aeroplane_name(n).c_str(), f.stall_speed, f.cruise_speed, f.cruise_power, f.cut_rise,
            f.cut_descending_after, f.glide_ratio, f.glide_speed, f.hold_deviation, f.bank_heading,
            f.bank_height_lost, f.stall_nose_drop, f.stall_speed_after, f.stall_highest_rise);
        // Both branches must close the last cell and end the line, or the next aeroplane's row
        // would run on from this one.
        if (f.landed)
            std::printf("%.0f, %.0f, %.0f of %.0f |\n", f.touchdown_along, f.touchdown_speed,
                        f.stopped_along, f.runway_length);
        else
            std::printf("%s |\n", f.approach_problem.c_str());
    }
    return 0;
}
