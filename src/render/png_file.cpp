/*
 * Encodes images to PNG in memory with stb_image_write before any file is touched, so a failed
 * encoding leaves the disk as it was. The finished bytes then either replace a file whole or go
 * into a newly created one. Reading goes through stb_image and yields four channels. Failures come
 * back as false or nullopt with a message in `error`.
 */
#include "render/png_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/disk_io.h"

namespace ondrivel {

bool write_png_pixels(const std::uint8_t* pixels, int width, int height, int channels,
                      const std::filesystem::path& file, std::string& error) {
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, channels, pixels, width * channels)) {
        error = "cannot encode " + file.string();
        return false;
    }
    // Replaced whole through a rename: a link or a second name at `file` is never written
    // through, and a reader never sees half a picture.
    std::string why;
    if (!io::replace_file(file, png, 0644, false, why)) {
        error = "cannot write " + file.string() + ": " + why;
        return false;
    }
    return true;
}

bool write_png(const Image& image, const std::filesystem::path& file, std::string& error) {
    const int channels = image.coverage ? 1 : 4;  // coverage is written grey
    const std::size_t need = static_cast<std::size_t>(image.width) * image.height * channels;
    // The size is tested first, so an image without area is refused before rgba() would run its
    // drawing. A 2 x 3 image needs 6 bytes as coverage and 24 otherwise.
    if (image.width <= 0 || image.height <= 0 || image.rgba().size() < need) {
        error = "image '" + image.name + "' has no pixels to write";
        return false;
    }
    return write_png_pixels(image.rgba().data(), image.width, image.height, channels, file, error);
}

bool write_new_png(const Image& image, const std::filesystem::path& file, std::string& error,
                   bool* taken) {
    if (taken) *taken = false;
    const int channels = image.coverage ? 1 : 4;
    const std::size_t need = static_cast<std::size_t>(image.width) * image.height * channels;
    if (image.width <= 0 || image.height <= 0 || image.rgba().size() < need) {
        error = "image '" + image.name + "' has no pixels to write";
        return false;
    }
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, channels,
                                image.rgba().data(), image.width * channels)) {
        error = "cannot encode " + file.string();
        return false;
    }
    // O_EXCL makes the existence check and the creation one step, so two writers cannot both get
    // the name. It also refuses a symbolic link, even a dangling one.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (taken) *taken = errno == EEXIST;
        error = "cannot create " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // write() may take fewer bytes than offered, so `done` moves on by what was accepted; a signal
    // before any byte was taken just means trying again.
    while (done < png.size()) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close() and unlink(), either of which may change errno.
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(file.c_str());  // no half picture left behind
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so the file counts as written only
    // after this succeeds.
    if (::close(fd) != 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        ::unlink(file.c_str());
        return false;
    }
    return true;
}

std::optional<Image> read_png(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds; `channels` receives the
    // file's own count and is not used.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = "cannot read " + file.string() + ": " + stbi_failure_reason();
        return std::nullopt;
    }
    Image img(file.filename().string(), w, h,
              std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4));
    // The pixels were copied into the image above, and stb's buffer has to go back through its own
    // free function.
    stbi_image_free(data);
    return img;
}

}  // namespace ondrivel
