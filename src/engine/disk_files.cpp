/*
 * Carries out file operations on the local disk through std::filesystem and std::ofstream, using
 * the error_code overloads so that disk failures come back as results. Operations that change the
 * disk return false and describe the failure through an optional string; queries answer with
 * false, nullopt or a shorter list. The data folder is the only state, and it is created when its
 * path is asked for, not at construction.
 */
#include "engine/disk_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

void say(std::string* error, const std::string& what) {
    if (error) *error = what;
}

}  // namespace

std::string DiskFiles::data_path() const {
    if (data_.empty()) return {};
    std::error_code ec;
    fs::create_directories(data_, ec);
    return data_.string();
}

bool DiskFiles::exists(const std::string& path) const {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool DiskFiles::write_all_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                std::string* error) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        say(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails late still shows in the stream
    // state tested next.
    out.close();
    if (!out) {
        say(error, "cannot write " + path + " (disk full?)");
        return false;
    }
    return true;
}

bool DiskFiles::remove(const std::string& path, std::string* error) {
    std::error_code ec;
    // remove() also returns false for a path that does not exist, but leaves ec clear, so a
    // missing file counts as deleted.
    if (!fs::remove(path, ec) && ec) {
        say(error, "cannot delete " + path + ": " + ec.message());
        return false;
    }
    return true;
}

std::optional<Files::Clock::time_point> DiskFiles::last_write_time(const std::string& path) const {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::time_point_cast<Clock::duration>(fs::file_time_type::clock::to_sys(t));
}

bool DiskFiles::set_last_write_time(const std::string& path, Clock::time_point when,
                                    std::string* error) {
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(when), ec);
    if (ec) {
        say(error, ec.message());
        return false;
    }
    return true;
}

std::vector<std::string> DiskFiles::list_files(const std::string& dir) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (it->is_regular_file(ec2)) out.push_back(it->path().string());
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ondrivel
