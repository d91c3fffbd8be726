#pragma once
// Whole-text numbers for command lines and scripts: the text must be the number and nothing
// else, and a floating value must be finite ("nan" and "inf" are not numbers of seconds).

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <type_traits>

namespace ondrivel {

template <class T>
bool parse_number(const std::string& text, T& out) {
    T value{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace ondrivel
