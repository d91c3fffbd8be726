#pragma once
// Decodes PNG, JPEG and the other formats stb_image knows into an RGBA8 Image, refusing
// images wider or taller than `max_side` before any pixel is decoded.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render.h"

namespace ondrivel {

// Null and a one-line reason in `error` when the bytes are not a usable image.
ImagePtr decode_image(const std::vector<std::uint8_t>& bytes, const std::string& name, int max_side,
                      std::string& error);

}  // namespace ondrivel
