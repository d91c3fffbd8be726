#include "render/png_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace ondrivel {

bool write_png(const Image& image, const std::filesystem::path& file, std::string& error) {
    const std::size_t need = static_cast<std::size_t>(image.width) * image.height * 4;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < need) {
        error = "image '" + image.name + "' has no pixels to write";
        return false;
    }
    errno = 0;
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        error = "cannot write " + file.string() +
                (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

std::optional<Image> read_png(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = "cannot read " + file.string() + ": " + stbi_failure_reason();
        return std::nullopt;
    }
    Image img(file.filename().string(), w, h);
    std::memcpy(img.rgba.data(), data, img.rgba.size());
    stbi_image_free(data);
    return img;
}

}  // namespace ondrivel
