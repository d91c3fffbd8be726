#include "mission/ReadoutFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ondrivel {

std::string format00(double value) {
    if (!std::isfinite(value)) return "00";
    const double r = std::round(value);
    const double a = std::abs(r);
    // Several readouts change every frame: whole numbers that fit are written directly, which
    // is what printf makes of them at a small part of its cost.
    if (a < 1e15) {
        char buf[24];
        char* p = buf;
        if (r < 0) *p++ = '-';
        const auto n = static_cast<long long>(a);
        if (n < 10) *p++ = '0';
        p = std::to_chars(p, buf + sizeof buf, n).ptr;
        return std::string(buf, p);
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, r < 0 ? "-%02.0f" : "%02.0f", a);
    return buf;
}

}  // namespace ondrivel
