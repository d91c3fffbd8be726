#pragma once
// Writing and reading images as PNG files (screenshots, previews, test checks). No GL; any
// thread, one image at a time.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/render.h"

namespace ondrivel {

// Writes `image` as an RGBA PNG; false with the reason in `error`.
bool write_png(const Image& image, const std::filesystem::path& file, std::string& error);
// Reads a PNG (or any format stb_image knows) as RGBA; nullopt with the reason in `error`.
std::optional<Image> read_png(const std::filesystem::path& file, std::string& error);

}  // namespace ondrivel
