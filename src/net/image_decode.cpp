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

// A PNG whose chunks each fit in the bytes there are. stb_image takes a chunk's length on trust
// and grows its buffer for the picture's data to it before reading: an 87-byte file naming a
// chunk of a gigabyte made it ask for 2 GiB.
bool png_chunks_fit(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return true;
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) |
                                     (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return at == bytes.size();  // cut between chunks: stb says what is missing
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
    if (!png_chunks_fit(bytes)) {
        error = "damaged PNG (a chunk runs past the end of the file)";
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
