#pragma once
// Writing and reading images as PNG files (screenshots, previews, test checks). No GL; any
// thread, one image at a time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/render.h"

namespace ondrivel {

// Writes `image` as an RGBA PNG, replacing `file` whole (never writing through a link or a
// second name there); false with the reason in `error`.
bool write_png(const Image& image, const std::filesystem::path& file, std::string& error);
// The same for `channels` (3 or 4) bytes a pixel, rows top to bottom.
bool write_png_pixels(const std::uint8_t* pixels, int width, int height, int channels,
                      const std::filesystem::path& file, std::string& error);
// Like write_png, but only as a new file: never replaces one nor writes through a symbolic
// link. When the name is taken, false with `taken` set (if given).
bool write_new_png(const Image& image, const std::filesystem::path& file, std::string& error,
                   bool* taken = nullptr);
// Reads a PNG (or any format stb_image knows) as RGBA; nullopt with the reason in `error`.
std::optional<Image> read_png(const std::filesystem::path& file, std::string& error);

}  // namespace ondrivel
