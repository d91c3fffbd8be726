// The image decoding path of a fetched banner: any bytes give a picture within the side limit
// with all its pixels, or no picture and one plain line saying why (no control characters,
// whatever the image quotes); a smaller limit is kept too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/image_decode.h"
#include "platform/http.h"

namespace {

void check(const std::vector<std::uint8_t>& bytes, int max_side) {
    std::string error;
    const ondrivel::ImagePtr image = ondrivel::decode_image(bytes, "fuzz.png", max_side, error);
    if (!image) {
        if (error.empty()) __builtin_trap();
        for (unsigned char c : error)
            if (c < 0x20 || c == 0x7f) __builtin_trap();  // one plain line
        return;
    }
    if (image->width < 1 || image->height < 1 || image->width > max_side ||
        image->height > max_side)
        __builtin_trap();
    const auto need = static_cast<std::size_t>(image->width) * image->height * 4;
    if (image->rgba().size() != need) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    check(bytes, ondrivel::HttpLimits::kMaxImageSide);
    check(bytes, 16);
    return 0;
}
