#include "net/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/lazy_library.h"
#include "net/image_decode.h"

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
    return problem.empty() ? &curl : nullptr;
}

}  // namespace

bool http_scheme_supported(const std::string& url) {
    const std::string s = scheme_of(url);
    return s == "http" || s == "https" || s == "file";
}

struct CurlHttp::Transfer {
    HttpRequestPtr request;
    std::vector<std::uint8_t> body;
    std::size_t cap = 0;
    bool over_cap = false;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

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

}  // namespace

CurlHttp::CurlHttp(CurlTimeouts timeouts) : timeouts_(timeouts) {}

CurlHttp::~CurlHttp() {
    if (!curl_) return;
    const Curl& c = *static_cast<const Curl*>(curl_);
    for (auto& [easy, t] : transfers_) {
        c.multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
        c.easy_cleanup(static_cast<CURL*>(easy));
    }
    transfers_.clear();
    if (multi_) c.multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequestPtr CurlHttp::get(const std::string& url, HttpKind kind) {
    auto request = std::make_shared<HttpRequest>(url, kind);
    if (!http_scheme_supported(url)) {
        request->finish("URL scheme not allowed: " + url, {}, nullptr, 0);
        return request;
    }
    if (!curl_) {
        std::string why;
        const Curl* c = curl_library(why);
        if (!c) {
            request->finish("HTTP fetcher could not start: " + why, {}, nullptr, 0);
            return request;
        }
        curl_ = c;
        multi_ = c->multi_init();
    }
    const Curl& c = *static_cast<const Curl*>(curl_);
    CURL* easy = c.easy_init();
    if (!easy || !multi_) {
        if (easy) c.easy_cleanup(easy);
        request->finish("HTTP fetcher could not start a transfer", {}, nullptr, 0);
        return request;
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->cap = kind == HttpKind::Image ? HttpLimits::kMaxImageBytes : HttpLimits::kMaxTextBytes;
    c.easy_setopt(easy, CURLOPT_URL, url.c_str());
    c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server may send us on to another http(s) address, never into the local disk.
    c.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    c.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeouts_.connect_seconds);
    c.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, timeouts_.low_speed_bytes);
    c.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeouts_.low_speed_seconds);
    c.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(easy, CURLOPT_USERAGENT, "ondrivel");
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    c.easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    c.easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    if (c.multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        c.easy_cleanup(easy);
        request->finish("HTTP fetcher could not start a transfer", {}, nullptr, 0);
        return request;
    }
    transfers_.emplace(easy, std::move(t));
    return request;
}

void CurlHttp::poll() {
    if (!multi_ || transfers_.empty()) return;
    const Curl& c = *static_cast<const Curl*>(curl_);
    int running = 0;
    c.multi_perform(static_cast<CURLM*>(multi_), &running);
    int left = 0;
    while (CURLMsg* msg = c.multi_info_read(static_cast<CURLM*>(multi_), &left))
        if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, static_cast<int>(msg->data.result));
}

void CurlHttp::finish(void* handle, int code) {
    const Curl& c = *static_cast<const Curl*>(curl_);
    auto it = transfers_.find(handle);
    CURL* easy = static_cast<CURL*>(handle);
    c.multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    if (it == transfers_.end()) {
        c.easy_cleanup(easy);
        return;
    }
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    long status = 0;
    c.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const std::string& url = t->request->url();
    std::string error;
    const auto result = static_cast<CURLcode>(code);
    if (t->over_cap || result == CURLE_FILESIZE_EXCEEDED) {
        error = "response larger than " + std::to_string(t->cap) + " bytes: " + url;
        t->body.clear();
    } else if (result != CURLE_OK) {
        error = std::string(t->error[0] ? t->error : c.easy_strerror(result));
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    } else if (status >= 400) {
        error = "HTTP " + std::to_string(status);
    }
    c.easy_cleanup(easy);
    ImagePtr image;
    if (t->request->kind() == HttpKind::Image && error.empty()) {
        std::string why;
        image = decode_image(t->body, url, HttpLimits::kMaxImageSide, why);
        if (!image) error = why + ": " + url;
    }
    t->request->finish(std::move(error), std::move(t->body), std::move(image), status);
}

}  // namespace ondrivel
