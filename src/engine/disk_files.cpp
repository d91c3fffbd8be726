/*
 * Carries out the file operations of one folder. Nearly every call first reduces the given path to
 * a plain name directly inside the folder, then opens the folder and works relative to that
 * descriptor. The descriptor is opened anew for each call and closed on return, so the folder's
 * path is the only state kept. Failures come back as false or an empty result, with the reason
 * stored if the caller asked for it.
 */
#include "engine/disk_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/disk_io.h"

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

// Callers may pass null when they do not want the reason.
void say(std::string* error, const std::string& what) {
    if (error) *error = what;
}

std::chrono::system_clock::time_point to_time_point(const struct timespec& t) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

}  // namespace

DiskFiles::DiskFiles(const fs::path& data_dir) {
    std::error_code ec;
    // An empty folder stays empty rather than becoming the current one; name_in_folder then
    // refuses each path. If the absolute path cannot be worked out, the folder is kept as given.
    data_ = data_dir.empty() ? data_dir : fs::absolute(data_dir, ec).lexically_normal();
    if (ec) data_ = data_dir;
}

std::string DiskFiles::data_path() const {
    if (data_.empty()) return {};
    std::error_code ec;
    // A failure to make the folder is not reported here: the path is returned all the same, and
    // later calls meet the error.
    fs::create_directories(data_, ec);
    return data_.string();
}

int DiskFiles::open_folder(std::string* error) const {
    std::error_code ec;
    // The error of this step is ignored because opening the folder next fails too and gives the
    // reason.
    fs::create_directories(data_, ec);
    std::string why;
    const int fd = io::open_folder(data_, why);
    if (fd < 0) say(error, why);
    return fd;
}

bool DiskFiles::name_in_folder(const std::string& path, std::string& name,
                               std::string* error) const {
    const fs::path p(path);
    name = p.filename().string();
    // With /a/files as the folder, /a/files/x.png passes, while /a/files/sub/x.png has another
    // parent and is refused. The names "." and ".." are refused because they would mean a folder.
    // The name is filled in even on refusal, so callers must look at the result first.
    if (data_.empty() || p.parent_path().lexically_normal() != data_.lexically_normal() ||
        name.empty() || name == "." || name == "..") {
        say(error, path + " is not a file of " + data_.string());
        return false;
    }
    return true;
}

bool DiskFiles::exists(const std::string& path) const {
    std::string name;
    if (!name_in_folder(path, name, nullptr)) return false;
    const io::UniqueFd dir(open_folder(nullptr));
    struct stat st {};
    // The descriptor is tested first: a negative one must not reach fstatat.
    return dir.get() >= 0 && ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

bool DiskFiles::write_all_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                std::string* error) {
    std::string name, why;
    if (!name_in_folder(path, name, error)) return false;
    const io::UniqueFd dir(open_folder(&why));
    if (dir.get() < 0) {
        say(error, "cannot write " + path + ": " + why);
        return false;
    }
    // Through a temporary and a rename: whatever is at the name, a link included, is replaced
    // and never written through. A cache file lost to a crash is fetched again, so no sync.
    if (!io::replace_file_at(dir.get(), name, std::string(bytes.begin(), bytes.end()), 0644, false,
                             why)) {
        say(error, "cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

// A file that is already gone counts as removed, so deleting twice succeeds.
bool DiskFiles::remove(const std::string& path, std::string* error) {
    std::string name;
    if (!name_in_folder(path, name, error)) return false;
    const io::UniqueFd dir(open_folder(error));
    if (dir.get() < 0) return false;
    // unlinkat removes a link itself, never what it points to.
    if (::unlinkat(dir.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
        say(error, "cannot delete " + path + ": " + io::errno_text());
        return false;
    }
    return true;
}

// The time is that of the entry itself, even when it is a link or a folder; anything that cannot
// be examined gives no value.
std::optional<Files::Clock::time_point> DiskFiles::last_write_time(const std::string& path) const {
    std::string name;
    if (!name_in_folder(path, name, nullptr)) return std::nullopt;
    const io::UniqueFd dir(open_folder(nullptr));
    struct stat st {};
    if (dir.get() < 0 || ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return to_time_point(st.st_mtim);
}

bool DiskFiles::set_last_write_time(const std::string& path, Clock::time_point when,
                                    std::string* error) {
    std::string name;
    if (!name_in_folder(path, name, error)) return false;
    const io::UniqueFd dir(open_folder(error));
    if (dir.get() < 0) return false;
    const auto since = when.time_since_epoch();
    // Rounding down keeps the nanoseconds from going negative for times before 1970: -0.25 s
    // becomes second -1 plus 750000000 ns, where cutting towards zero would leave an invalid
    // -250000000.
    const auto secs = std::chrono::floor<std::chrono::seconds>(since);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays
    times[1].tv_sec = static_cast<time_t>(secs.count());
    times[1].tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
    if (::utimensat(dir.get(), name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        say(error, io::errno_text());
        return false;
    }
    return true;
}

std::vector<std::string> DiskFiles::list_files(const std::string& dir_path) const {
    std::vector<std::string> out;
    // Another folder is not an error; it just has no files to list.
    if (fs::path(dir_path).lexically_normal() != data_.lexically_normal()) return out;
    const io::UniqueFd dir(open_folder(nullptr));
    // fdopendir takes over the descriptor it is given and closedir closes it. The copy leaves the
    // first one usable for fstatat and for its owner to close.
    const int listing = dir.get() >= 0 ? ::dup(dir.get()) : -1;
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        // When fdopendir fails, the copy is still ours to close.
        if (listing >= 0) ::close(listing);
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        struct stat st {};
        // This drops ".", "..", folders and links, and also entries deleted since they were read.
        if (::fstatat(dir.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            out.push_back((data_ / e->d_name).string());
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ondrivel
