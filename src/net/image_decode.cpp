#include "net/image_decode.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include <stb_image.h>

namespace ondrivel {

namespace {

// stb_image's reason, fit for one log line: it can quote bytes of the image (an unknown PNG
// chunk's name), which must not start lines of their own or drive a terminal.
std::string failure_reason() {
    std::string out;
    for (const char* p = stbi_failure_reason(); p && *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out.empty() ? "unknown" : out;
}

}  // namespace

ImagePtr decode_image(const std::vector<std::uint8_t>& bytes, const std::string& name, int max_side,
                      std::string& error) {
    if (bytes.empty()) {
        error = "empty image";
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "image too large";
        return nullptr;
    }
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) {
        error = "not an image (" + failure_reason() + ")";
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > max_side || h > max_side) {
        error = "image of " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels refused (at most " + std::to_string(max_side) + " a side)";
        return nullptr;
    }
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (!pixels) {
        error = "image could not be decoded (" + failure_reason() + ")";
        return nullptr;
    }
    auto image = std::make_shared<Image>(
        name, w, h,
        std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 4));
    stbi_image_free(pixels);
    image->repeat = false;
    return image;
}

}  // namespace ondrivel
