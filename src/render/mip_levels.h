#pragma once
// Smaller copies of a picture for mipmapping, made on the CPU: a software GL driver builds them
// by drawing, and on its first use that costs compiling its blit shaders, a large part of the
// first frame.

#include <cstdint>
#include <vector>

namespace ondrivel {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The next level down of a `width` x `height` RGBA picture: half the size (at least 1), each
// texel the average of the two by two it covers; on an odd edge the last row or column is
// averaged with itself.
MipLevel half_size(const std::uint8_t* rgba, int width, int height);

}  // namespace ondrivel
