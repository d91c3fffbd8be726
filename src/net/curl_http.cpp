/*
 * Fetches http(s) URLs on one worker thread and reads file: URLs on the caller's. get() queues a
 * Transfer, the worker drives it through a libcurl multi handle and decodes images, and poll()
 * later finishes the request on the thread that calls it, so a queued request does not end until
 * poll() runs. The two threads meet in Worker's queues, under its mutex; the transfers in progress
 * belong to the worker alone. The library, multi handle and thread are started by the first
 * http(s) request.
 */
#include "net/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "engine/lazy_library.h"
#include "net/image_decode.h"
#include "net/local_file.h"

namespace ondrivel {

namespace {

std::string scheme_of(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string s = url.substr(0, colon);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// libcurl's functions, reached through one table so that a build that opens libcurl on first use
// (ONDRIVEL_LAZY_LIBS) reports a missing one once, as a failed request, instead of ending the
// game inside a stub.
struct Curl {
// The one list of functions in use, expanded twice: into the pointer members and into the code
// that fills them. A new libcurl call needs its name added here.
#define ONDRIVEL_CURL_FUNCTIONS(X) \
    X(global_init)                 \
    X(easy_init)                   \
    X(easy_setopt)                 \
    X(easy_getinfo)                \
    X(easy_strerror)               \
    X(easy_cleanup)                \
    X(multi_init)                  \
    X(multi_add_handle)            \
    X(multi_remove_handle)         \
    X(multi_perform)               \
    X(multi_info_read)             \
    X(multi_poll)                  \
    X(multi_wakeup)                \
    X(multi_cleanup)
#define ONDRIVEL_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    ONDRIVEL_CURL_FUNCTIONS(ONDRIVEL_CURL_POINTER)
#undef ONDRIVEL_CURL_POINTER
};

// The loaded library (started once), or null with `why` saying what is missing.
const Curl* curl_library(std::string& why) {
    static Curl curl;
    static std::string problem;
    static std::once_flag once;
    // The outcome holds for the life of the process: after a failed load, later calls return the
    // same message without trying again.
    std::call_once(once, [] {
        if (!lazy_load(lazy_curl, problem)) return;
        Curl found;
#define ONDRIVEL_CURL_FIND(name) found.name = &::curl_##name;
        ONDRIVEL_CURL_FUNCTIONS(ONDRIVEL_CURL_FIND)
#undef ONDRIVEL_CURL_FIND
        found.global_init(CURL_GLOBAL_DEFAULT);
        curl = found;
    });
    why = problem;
    // An empty message is the sign of success, since nothing else records how the load went.
    return problem.empty() ? &curl : nullptr;
}

}  // namespace

bool http_scheme_supported(const std::string& url) {
    const std::string s = scheme_of(url);
    return s == "http" || s == "https" || s == "file";
}

// One transfer, on the worker. It holds its request weakly: a request its caller dropped is
// abandoned.
struct CurlHttp::Transfer {
    std::weak_ptr<HttpRequest> request;
    std::string url;
    HttpKind kind = HttpKind::Text;
    std::vector<std::uint8_t> body;
    std::size_t cap = 0;
    // Set by on_body, so the worker can tell a body it cut off itself from other write errors.
    bool over_cap = false;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

// What the worker hands back for the main thread to finish the request with.
struct Finished {
    // An empty error stands for success, or for a dropped request, where nobody is left to read
    // it.
    std::weak_ptr<HttpRequest> request;
    std::string error;
    std::vector<std::uint8_t> bytes;
    ImagePtr image;
    long status = 0;
};

}  // namespace

// The mutex guards stop, incoming and finished. The condition variable reaches the worker only
// while it has no transfers; when it has some, it waits in multi_poll and needs multi_wakeup.
struct CurlHttp::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<Finished> finished;
};

namespace {

// Called by libcurl on the worker thread, inside multi_perform, with the next piece of the body.
// Returning fewer bytes than were offered makes libcurl abort the transfer. With a cap of 100 and
// 90 bytes held, a piece of 20 is refused whole, and the 90 stay until the worker clears them.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    const std::size_t n = size * count;
    // Stop as soon as the body grows past its cap rather than after it arrived.
    if (t->body.size() + n > t->cap) {
        t->over_cap = true;
        return 0;
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

// Returns a handle already added to the multi handle, which the caller must remove and clean up,
// or null with nothing left to release.
CURL* start_transfer(const Curl& c, CURLM* multi, CurlHttp::Transfer& t,
                     const CurlTimeouts& timeouts) {
    CURL* easy = c.easy_init();
    if (!easy) return nullptr;
    c.easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A server may send us on to another http(s) address, never into the local disk.
    c.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    c.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeouts.connect_seconds);
    // These two work together: a transfer slower than low_speed_bytes per second for
    // low_speed_seconds is aborted.
    c.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, timeouts.low_speed_bytes);
    c.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeouts.low_speed_seconds);
    // A body that trickles in just above the low-speed limit still ends, with a reason.
    c.easy_setopt(easy, CURLOPT_TIMEOUT,
                  t.kind == HttpKind::Image ? timeouts.image_seconds : timeouts.text_seconds);
    // Refuses a body whose announced length is over the cap; on_body catches those that announce
    // none.
    c.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap));
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(easy, CURLOPT_USERAGENT, "ondrivel");
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    // libcurl keeps this address and that of t.error, so the Transfer must outlive the handle and
    // stay in place. It is held by unique_ptr, so moving it between containers leaves the object
    // where it is.
    c.easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    c.easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    if (c.multi_add_handle(multi, easy) != CURLM_OK) {
        c.easy_cleanup(easy);
        return nullptr;
    }
    return easy;
}

}  // namespace

CurlHttp::CurlHttp(CurlTimeouts timeouts) : timeouts_(timeouts) {}

// Without a worker no thread was started and there is nothing to end. Otherwise the order matters:
// set stop, wake the worker, join it, and free the multi handle last, once the worker has detached
// its transfers from it.
CurlHttp::~CurlHttp() {
    if (!worker_) return;
    const Curl& c = *static_cast<const Curl*>(curl_);
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stop = true;
    }
    worker_->wake.notify_one();
    // The worker may be waiting on the condition variable or inside multi_poll, so both are
    // signalled.
    c.multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    c.multi_cleanup(static_cast<CURLM*>(multi_));
}

namespace {

// A file: URL is read here rather than by libcurl, whose open of a FIFO or a device would wait
// inside the frame; the read is of one regular file of at most the cap, so it is done at once.
void read_file_url(HttpRequest& request) {
    const std::string& url = request.url();
    const std::size_t cap =
        request.kind() == HttpKind::Image ? HttpLimits::kMaxImageBytes : HttpLimits::kMaxTextBytes;
    std::string path, why;
    std::vector<std::uint8_t> body;
    if (!file_url_path(url, path)) {
        request.finish("not a local file address: " + url, {}, nullptr, 0);
        return;
    }
    if (!read_local_file(path, cap, body, why)) {
        request.finish(why + ": " + url, {}, nullptr, 0);
        return;
    }
    ImagePtr image;
    std::string error;
    // The raw bytes are handed over along with the decoded image, and also when decoding fails.
    // The status stays 0, as there is no HTTP response.
    if (request.kind() == HttpKind::Image) {
        image = decode_image(body, url, HttpLimits::kMaxImageSide, why);
        if (!image) error = why + ": " + url;
    }
    request.finish(std::move(error), std::move(body), std::move(image), 0);
}

}  // namespace

// Returns a request in every case; a refused scheme, a file: URL or a failed start comes back
// already finished, without waiting for poll().
HttpRequestPtr CurlHttp::get(const std::string& url, HttpKind kind) {
    auto request = std::make_shared<HttpRequest>(url, kind);
    if (!http_scheme_supported(url)) {
        request->finish("URL scheme not allowed: " + url, {}, nullptr, 0);
        return request;
    }
    if (scheme_of(url) == "file") {
        read_file_url(*request);
        return request;
    }
    if (!curl_) {
        std::string why;
        const Curl* c = curl_library(why);
        if (!c) {
            request->finish("HTTP fetcher could not start: " + why, {}, nullptr, 0);
            return request;
        }
        multi_ = c->multi_init();
        if (!multi_) {
            request->finish("HTTP fetcher could not start a transfer", {}, nullptr, 0);
            return request;
        }
        // Set only once multi_init has succeeded, so after a failure there the next call tries
        // again. curl_, multi_ and worker_ must all be in place before the thread starts, because
        // run_worker reads them without a lock.
        curl_ = c;
        worker_ = std::make_unique<Worker>();
        thread_ = std::thread([this] { run_worker(); });
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->url = url;
    t->kind = kind;
    t->cap = kind == HttpKind::Image ? HttpLimits::kMaxImageBytes : HttpLimits::kMaxTextBytes;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->incoming.push_back(std::move(t));
    }
    // Counts requests handed to the worker and not yet collected by poll(), which returns early at
    // zero.
    ++pending_;
    worker_->wake.notify_one();
    static_cast<const Curl*>(curl_)->multi_wakeup(static_cast<CURLM*>(multi_));
    return request;
}

void CurlHttp::poll() {
    if (!worker_ || pending_ == 0) return;
    std::vector<Finished> done;
    {
        std::lock_guard lock(worker_->mutex);
        // Swapping keeps the lock short and leaves the mutex free during finish(); code reached
        // from there may call get(), which takes the same mutex.
        done.swap(worker_->finished);
    }
    // Here, on the main thread, the callers see their requests end.
    for (Finished& f : done) {
        // Lowered for dropped requests too, so the worker must hand back exactly one Finished for
        // each transfer it takes.
        --pending_;
        if (auto request = f.request.lock())
            request->finish(std::move(f.error), std::move(f.bytes), std::move(f.image), f.status);
    }
}

void CurlHttp::run_worker() {
    const Curl& c = *static_cast<const Curl*>(curl_);
    auto* multi = static_cast<CURLM*>(multi_);
    Worker& w = *worker_;
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    auto hand_back = [&](Finished f) {
        std::lock_guard lock(w.mutex);
        w.finished.push_back(std::move(f));
    };
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::unique_lock lock(w.mutex);
            // With transfers running this does not block, and the loop waits in multi_poll at its
            // end instead.
            w.wake.wait(lock, [&] { return w.stop || !w.incoming.empty() || !running.empty(); });
            if (w.stop) break;
            fresh.swap(w.incoming);
        }
        for (auto& t : fresh) {
            CURL* easy = start_transfer(c, multi, *t, timeouts_);
            if (!easy) {
                hand_back({t->request, "HTTP fetcher could not start a transfer", {}, nullptr, 0});
                continue;
            }
            running.emplace(easy, std::move(t));
        }
        int still = 0;
        c.multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* msg = c.multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Copied out now because the message is no longer valid after multi_remove_handle.
            const auto result = msg->data.result;
            c.multi_remove_handle(multi, easy);
            auto it = running.find(easy);
            if (it == running.end()) {
                c.easy_cleanup(easy);
                continue;
            }
            // Keeps the body and error buffer alive until the handle has been cleaned up and the
            // result built.
            std::unique_ptr<Transfer> t = std::move(it->second);
            running.erase(it);
            Finished f;
            f.request = t->request;
            c.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &f.status);
            // Tested before the general error: a body cut off by on_body ends as a write error,
            // which would hide the real reason.
            if (t->over_cap || result == CURLE_FILESIZE_EXCEEDED) {
                f.error = "response larger than " + std::to_string(t->cap) + " bytes: " + t->url;
                t->body.clear();
            } else if (result != CURLE_OK) {
                // The buffer holds libcurl's detailed text when it wrote any; otherwise the
                // generic text for the code is used.
                f.error = std::string(t->error[0] ? t->error : c.easy_strerror(result));
                while (!f.error.empty() && (f.error.back() == '\n' || f.error.back() == '\r'))
                    f.error.pop_back();
            } else if (f.status >= 400) {
                // libcurl counts a 404 as a completed transfer, so the status is checked here. The
                // body is still handed back with the error.
                f.error = "HTTP " + std::to_string(f.status);
            }
            c.easy_cleanup(easy);
            // Decoding happens on the worker so that a large image does not hold up the thread
            // calling poll(). It is skipped after an error or when nobody holds the request any
            // more.
            if (t->kind == HttpKind::Image && f.error.empty() && !t->request.expired()) {
                if (on_decode) on_decode();
                std::string why;
                f.image = decode_image(t->body, t->url, HttpLimits::kMaxImageSide, why);
                if (!f.image) f.error = why + ": " + t->url;
            }
            f.bytes = std::move(t->body);
            hand_back(std::move(f));
        }
        // Requests their callers dropped are abandoned.
        for (auto it = running.begin(); it != running.end();) {
            if (!it->second->request.expired()) {
                ++it;
                continue;
            }
            c.multi_remove_handle(multi, it->first);
            c.easy_cleanup(it->first);
            // Handed back although nobody waits for it, so that poll() can lower pending_.
            hand_back({it->second->request, "", {}, nullptr, 0});
            it = running.erase(it);
        }
        // Until a socket has news, a new request comes (multi_wakeup) or 20 ms pass.
        if (!running.empty()) c.multi_poll(multi, nullptr, 0, 20, nullptr);
    }
    // Reached on stop: handles still in progress are detached and freed here, before the
    // destructor frees the multi handle.
    for (auto& [easy, t] : running) {
        c.multi_remove_handle(multi, easy);
        c.easy_cleanup(easy);
    }
}

}  // namespace ondrivel
