/*
 * Rounds once to whole hundredths and splits that integer, so 59.999 carries over to 1:00.00;
 * negative input shows 0:00.00.
 */
#include "progress/FlightTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ondrivel {

std::string flight_time_text(double seconds) {
    const long long hundredths = std::llround(std::max(0.0, seconds) * 100.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return buf;
}

}  // namespace ondrivel
