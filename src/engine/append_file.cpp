/*
 * Opens the file on the first append_line and keeps the descriptor until destruction.
 */
#include "engine/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/disk_io.h"

namespace ondrivel {

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::append_line(const std::string& line) {
    if (failed_) return false;
    if (fd_ < 0) {
        std::error_code ec;
        // An error here is ignored because the open below then fails and gives the reason.
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
        std::string why;
        fd_ = io::open_for_append(AT_FDCWD, file_.c_str(), 0644, why);
        if (fd_ < 0) {
            failed_ = true;
            problem_ = why;
            return false;
        }
    }
    const std::string text = line + "\n";
    // A failed write does not set failed_, so the next line is tried again.
    if (!io::write_all(fd_, text.data(), text.size())) {
        problem_ = io::errno_text();
        return false;
    }
    return true;
}

}  // namespace ondrivel
