#include "platform/log.h"

#include <iostream>
#include <system_error>

namespace ondrivel {

void Log::info(const std::string& line) {
    write("info", line);
}
void Log::warn(const std::string& line) {
    write("warning", line);
}
void Log::error(const std::string& line) {
    write("error", line);
}

void Log::write(const char* level, const std::string& line) {
    if (capture_) capture_->push_back(std::string(level) + ": " + line);
    if (echo_) std::cerr << "ondrivel: " << line << '\n';
    if (file_.empty()) return;
    if (!opened_) {
        opened_ = true;
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        out_.open(file_, std::ios::app);
    }
    if (out_) out_ << level << ": " << line << std::endl;
}

}  // namespace ondrivel
