#pragma once
// Small PNG files made in memory for the image tests.

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ondrivel::test {

// A w x h PNG of one colour whose red channel is `red`.
inline std::string png_bytes(int w, int h, std::uint8_t red) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = red;
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

}  // namespace ondrivel::test
