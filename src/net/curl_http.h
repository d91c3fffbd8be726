#pragma once
// The game's HTTP and file:// fetcher on libcurl's multi interface. poll() moves every transfer
// on without waiting and finishes the ones that ended; nothing here blocks the frame. Redirects
// are followed between http and https only. A file: URL is read at once, and only when it names
// a regular file (never a link, a FIFO or a device; net/local_file.h). Bodies are capped while they
// arrive (a feed at 2 MiB, an image at 8 MiB); image bodies are decoded on completion and refused
// above 4096 x 4096. Main thread only; owned by whoever runs the frame loop and installed as the
// engine's Http service. libcurl itself is loaded by the first request; without it every
// request fails with the reason.

#include <map>
#include <memory>

#include "platform/http.h"

namespace ondrivel {

struct CurlTimeouts {
    long connect_seconds = 10;
    // A transfer slower than this many bytes a second for low_speed_seconds is dropped.
    long low_speed_bytes = 64;
    long low_speed_seconds = 20;
    // Whole transfers: a feed of a few kilobytes, an image of up to 8 MiB on a slow line.
    long text_seconds = 30;
    long image_seconds = 90;
};

class CurlHttp : public Http {
  public:
    explicit CurlHttp(CurlTimeouts timeouts = {});
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    HttpRequestPtr get(const std::string& url, HttpKind kind) override;
    void poll() override;
    std::size_t active() const override { return transfers_.size(); }

    struct Transfer;

  private:
    void finish(void* easy, int code);

    CurlTimeouts timeouts_;
    const void* curl_ = nullptr;  // the library's functions, loaded by the first request
    void* multi_ = nullptr;
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
};

// The scheme of a URL is one the fetcher serves (http, https, file), any case.
bool http_scheme_supported(const std::string& url);

}  // namespace ondrivel
