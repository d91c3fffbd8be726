/*
 * Reads a whole regular file into memory under a size cap. The file is opened first and then
 * examined through its descriptor, so the checks and the reading concern the same file even if the
 * name changes hands. On failure bytes is left empty and why holds the reason.
 */
#include "net/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/disk_io.h"

namespace ondrivel {

bool read_local_file(const std::string& path, std::size_t cap, std::vector<std::uint8_t>& bytes,
                     std::string& why) {
    bytes.clear();
    const int fd = io::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? std::string("a symbolic link is not read")
                             : std::string("cannot read the file (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return false;
    }
    // The cap is inclusive: a file of exactly cap bytes passes.
    if (static_cast<std::uintmax_t>(st.st_size) > cap) {
        ::close(fd);
        why = "response larger than " + std::to_string(cap) + " bytes";
        return false;
    }
    // The size only sets the reservation; the loop reads to the end, so a file that shrank
    // meanwhile still succeeds.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Built before the close, which may change errno.
            why = std::string("cannot read the file (") + std::strerror(errno) + ")";
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > cap) {  // it grew while being read
            ::close(fd);
            bytes.clear();
            why = "response larger than " + std::to_string(cap) + " bytes";
            return false;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return true;
}

}  // namespace ondrivel
