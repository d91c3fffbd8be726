#include "mission/ReadoutFormat.h"

#include <cmath>
#include <cstdio>

namespace ondrivel {

std::string format00(double value) {
    if (!std::isfinite(value)) return "00";
    const double r = std::round(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, r < 0 ? "-%02.0f" : "%02.0f", std::abs(r));
    return buf;
}

}  // namespace ondrivel
