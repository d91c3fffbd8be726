#pragma once
// HTTP GET (and file:// reads) for the game, advanced from the frame loop: get() returns at once
// with a request that finishes in some later frame. Main thread only; the request object is
// shared by the caller and the fetcher, so dropping it early is safe (the transfer is abandoned).
//
//   auto request = http->get(url, HttpKind::Image);
//   co_await wait_for(request);
//   if (request->error().empty()) use(request->image());

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/scheduler.h"

namespace ondrivel {

// What a response is for; it sets the size cap and whether the body is decoded as an image.
enum class HttpKind { Text, Image };

// The fetcher's own refusals and limits.
struct HttpLimits {
    static constexpr std::size_t kMaxTextBytes = 2u << 20;   // a feed
    static constexpr std::size_t kMaxImageBytes = 8u << 20;  // a banner image
    static constexpr int kMaxImageSide = 4096;
};

class HttpRequest {
  public:
    HttpRequest(std::string url, HttpKind kind) : url_(std::move(url)), kind_(kind) {}

    const std::string& url() const { return url_; }
    HttpKind kind() const { return kind_; }
    bool done() const { return done_; }
    // Empty when the request succeeded; otherwise one line saying what went wrong.
    const std::string& error() const { return error_; }
    // The body as received (also after an HTTP error status).
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    // The decoded body of an Image request; null when it was not a usable image.
    const ImagePtr& image() const { return image_; }
    long status() const { return status_; }

    // Fetcher side.
    void finish(std::string error, std::vector<std::uint8_t> bytes, ImagePtr image, long status) {
        error_ = std::move(error);
        bytes_ = std::move(bytes);
        image_ = std::move(image);
        status_ = status;
        done_ = true;
    }

  private:
    std::string url_;
    HttpKind kind_;
    bool done_ = false;
    std::string error_;
    std::vector<std::uint8_t> bytes_;
    ImagePtr image_;
    long status_ = 0;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class Http {
  public:
    virtual ~Http() = default;
    // Starts a GET of `url` (http, https or file://). Never blocks; a refused URL gives a
    // request that is already done with its error.
    virtual HttpRequestPtr get(const std::string& url, HttpKind kind) = 0;
    // Moves every transfer on without waiting; called once per frame.
    virtual void poll() = 0;
    // Transfers still running.
    virtual std::size_t active() const = 0;
};

// file:// URL of an absolute path, everything but unreserved characters and "/" escaped.
inline std::string file_url(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    if (path.empty() || path[0] != '/') url += '/';
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// The local path a file: URL names ("file:///p", "file://localhost/p" or "file:/p"; its query
// and fragment left out, its escapes decoded); false when it names none (another host, a
// relative path, a bad escape or an escaped NUL).
inline bool file_url_path(const std::string& url, std::string& path) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    if (url.size() < 5 || lower(url.substr(0, 5)) != "file:") return false;
    std::string rest = url.substr(5);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.rfind("//", 0) == 0) {
        const auto slash = rest.find('/', 2);
        if (slash == std::string::npos) return false;
        const std::string host = rest.substr(2, slash - 2);
        if (!host.empty() && lower(host) != "localhost") return false;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') return false;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || hex(rest[i + 1]) < 0 || hex(rest[i + 2]) < 0) return false;
        const char c = static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
        if (c == '\0') return false;
        path += c;
        i += 2;
    }
    return true;
}

// A routine's wait for a request to finish.
inline WaitUntil wait_for(HttpRequestPtr request) {
    return WaitUntil{[r = std::move(request)] { return !r || r->done(); }};
}

}  // namespace ondrivel
