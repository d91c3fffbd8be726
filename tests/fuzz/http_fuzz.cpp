// HTTP response handling: the fetcher against a loopback server that answers every request
// with the input as it stands (status line, headers, body), redirects included. Whatever it
// says, the request ends within its time limits with at most the cap of body, an error is one
// line, a success is a status below 400 (and for an image, a picture within the side limit),
// and no redirect ever reads a local file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "net/curl_http.h"

namespace {

constexpr const char* kSecret = "ondrivel-local-file-never-served";

struct Server {
    int listener = -1;
    int port = 0;
    std::mutex mutex;
    std::string response;

    Server() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(listener, 64) != 0)
            std::abort();
        socklen_t len = sizeof at;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
        port = ntohs(at.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    void serve() {
        for (;;) {
            const int c = ::accept(listener, nullptr, nullptr);
            if (c < 0) continue;
            timeval wait{0, 200000};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex);
                answer = response;
            }
            for (std::size_t done = 0; done < answer.size();) {
                const ssize_t n =
                    ::send(c, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    }
};

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Redirects may go back to this server (or try a local file); anywhere else would leave the
// machine, so such inputs are not run.
bool stays_here(const std::string& response, int port) {
    const std::string text = lower(response);
    const std::string here = "http://127.0.0.1:" + std::to_string(port) + "/";
    for (std::size_t at = text.find("location:"); at != std::string::npos;
         at = text.find("location:", at + 1)) {
        std::size_t v = at + 9;
        while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
        const std::string value = text.substr(v, here.size());
        if (!(value.rfind("/", 0) == 0 || value.rfind("file:", 0) == 0 || value == here))
            return false;
    }
    return true;
}

struct Harness {
    Server server;
    ondrivel::CurlHttp http;
    std::string secret_url;

    static ondrivel::CurlTimeouts timeouts() {
        ondrivel::CurlTimeouts t;
        t.connect_seconds = 2;
        t.low_speed_bytes = 1;
        t.low_speed_seconds = 1;
        t.text_seconds = 2;
        t.image_seconds = 2;
        return t;
    }
    Harness() : http(timeouts()) {
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(v);
        const std::string file = "/tmp/ondrivel-http-fuzz-secret.txt";
        std::ofstream(file) << kSecret;
        secret_url = "file://" + file;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness h;
    if (size < 1) return 0;
    const auto kind = data[0] & 1 ? ondrivel::HttpKind::Image : ondrivel::HttpKind::Text;
    const std::string response(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!stays_here(response, h.server.port)) return 0;
    {
        std::lock_guard<std::mutex> lock(h.server.mutex);
        h.server.response = response;
    }
    const auto request =
        h.http.get("http://127.0.0.1:" + std::to_string(h.server.port) + "/ad/1.json", kind);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!request->done()) {
        if (std::chrono::steady_clock::now() > give_up) __builtin_trap();  // no time limit held
        h.http.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const std::size_t cap = kind == ondrivel::HttpKind::Image ? ondrivel::HttpLimits::kMaxImageBytes
                                                              : ondrivel::HttpLimits::kMaxTextBytes;
    if (request->bytes().size() > cap) __builtin_trap();
    for (unsigned char c : request->error())
        if (c < 0x20 || c == 0x7f) __builtin_trap();  // one plain line
    // The local file's text in the body, when the server never sent it: a redirect read it.
    if (request->text().find(kSecret) != std::string::npos &&
        response.find(kSecret) == std::string::npos)
        __builtin_trap();
    if (request->error().empty()) {
        if (request->status() >= 400) __builtin_trap();
        if (kind == ondrivel::HttpKind::Image) {
            const auto& image = request->image();
            if (!image || image->width > ondrivel::HttpLimits::kMaxImageSide ||
                image->height > ondrivel::HttpLimits::kMaxImageSide)
                __builtin_trap();
        }
    } else if (request->image()) {
        __builtin_trap();
    }
    if (h.http.active() != 0) __builtin_trap();
    return 0;
}
