/*
 * Makes one mipmap level from the level above it by averaging blocks of two by two texels, each
 * channel by itself.
 */
#include "render/mip_levels.h"

#include <algorithm>
#include <cstddef>

namespace ondrivel {

MipLevel half_size(const std::uint8_t* rgba, int width, int height) {
    MipLevel m;
    m.width = std::max(1, width / 2);
    m.height = std::max(1, height / 2);
    m.rgba.resize(static_cast<std::size_t>(m.width) * m.height * 4);
    auto at = [&](int x, int y, int c) {
        // The clamp takes effect when a side is 1: columns 0 and 1 then both read column 0.
        x = std::min(x, width - 1);
        y = std::min(y, height - 1);
        return static_cast<unsigned>(rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c]);
    };
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                     at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 rounds to nearest: a sum of 10 gives 3, a sum of 9 gives 2.
                m.rgba[(static_cast<std::size_t>(y) * m.width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return m;
}

}  // namespace ondrivel
