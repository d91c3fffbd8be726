#pragma once
// The game's HTTP and file:// fetcher on libcurl's multi interface. The transfers and the
// decoding of images run on a worker thread of the fetcher's own; poll(), on the main thread
// once a frame, hands each request that ended to its caller, so nothing here blocks the frame
// (a 4096 x 4096 banner took a frame of some 120 ms to decode). Redirects are followed between
// http and https only. A file: URL is read at once by get(), and only when it names a regular
// file (never a link, a FIFO or a device; net/local_file.h). Bodies are capped while they arrive
// (a feed at 2 MiB, an image at 8 MiB); image bodies are decoded on completion and refused above
// 4096 x 4096. get(), poll() and active() are for the main thread; owned by whoever runs the
// frame loop and installed as the engine's Http service. libcurl itself is loaded by the first
// request; without it every
// request fails with the reason.

#include <functional>
#include <memory>
#include <thread>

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
    // Requests started and not yet handed back by poll().
    std::size_t active() const override { return pending_; }

    // For tests: called on the thread that decodes each image, just before it does; set before
    // the first request.
    std::function<void()> on_decode;

    struct Transfer;
    struct Worker;

  private:
    void run_worker();

    CurlTimeouts timeouts_;
    const void* curl_ = nullptr;  // the library's functions, loaded by the first request
    void* multi_ = nullptr;       // the worker's, made by the first request
    std::unique_ptr<Worker> worker_;
    std::thread thread_;
    std::size_t pending_ = 0;
};

// The scheme of a URL is one the fetcher serves (http, https, file), any case.
bool http_scheme_supported(const std::string& url);

}  // namespace ondrivel
