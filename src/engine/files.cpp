/*
 * Reads a whole text file under a size limit and passes string writes on to the io helpers.
 * Failures return false, with `why` worded to follow a file's name.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/disk_io.h"
#include "platform/files.h"

namespace ondrivel {

bool write_all(int fd, const std::string& data) {
    return io::write_all(fd, data.data(), data.size());
}

bool read_text_file(const std::filesystem::path& file, std::uintmax_t max_bytes, std::string& text,
                    std::string& why) {
    // A later failure can leave part of the file in `text`, so go by the result.
    text.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = io::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer is for the very file being read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "is not a regular file";
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        ::close(fd);
        why = "is " + std::to_string(st.st_size) + " bytes, more than the " +
              std::to_string(max_bytes) + " allowed";
        return false;
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            // Built before close(), which may change errno.
            why = std::string("cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Checked after each block, so `text` can pass the limit by at most one buffer.
        if (text.size() > max_bytes) {  // it grew while being read
            ::close(fd);
            why = "is more than the " + std::to_string(max_bytes) + " bytes allowed";
            return false;
        }
    }
    ::close(fd);
    // An empty file counts as a failure.
    if (text.empty()) {
        why = "is empty";
        return false;
    }
    return true;
}

}  // namespace ondrivel
