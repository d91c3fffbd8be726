// Whole-text numbers of command lines and scripts: taken only when the whole text is the
// number, and a floating one only when finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/parse_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double d = 0.0;
    if (ondrivel::parse_number(text, d) && (!std::isfinite(d) || text.empty())) __builtin_trap();
    float f = 0.0f;
    if (ondrivel::parse_number(text, f) && !std::isfinite(f)) __builtin_trap();
    // A whole number is a sign and digits, nothing else; an int is also a long long, the same.
    long long n = 0;
    const bool whole = ondrivel::parse_number(text, n);
    if (whole && text.find_first_not_of("-0123456789") != std::string::npos) __builtin_trap();
    int i = 0;
    if (ondrivel::parse_number(text, i) && (!whole || n != i)) __builtin_trap();
    return 0;
}
