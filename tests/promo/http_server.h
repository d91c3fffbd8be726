#pragma once
// A real HTTP server on 127.0.0.1 for the fetcher and cross-promotion tests, run on its own
// thread inside the test process. Routes are set before or between requests; every request is
// counted by path.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace ondrivel::test {

class TestServer {
  public:
    struct Route {
        Route() = default;
        Route(std::string b, std::string t, int s = 200, std::string l = {})
            : body(std::move(b)), type(std::move(t)), status(s), location(std::move(l)) {}
        std::string body;
        std::string type = "application/octet-stream";
        int status = 200;
        std::string location;  // set: a redirect there
    };

    TestServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Route r;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++hits_[req.path];
                auto it = routes_.find(req.path);
                if (it == routes_.end()) {
                    res.status = 404;
                    return;
                }
                r = it->second;
            }
            if (on_request) on_request(req.path);
            if (!r.location.empty()) {
                res.set_redirect(r.location);
                return;
            }
            res.status = r.status;
            res.set_content(r.body, r.type.c_str());
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        server_.stop();
        thread_.join();
    }

    void set(const std::string& path, Route route) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(route);
    }
    void remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_.erase(path);
    }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    int total_hits() {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (auto& [p, h] : hits_) n += h;
        return n;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    httplib::Server& raw() { return server_; }
    // Runs on the server thread before a routed answer (a slow server waits in it).
    std::function<void(const std::string& path)> on_request;

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};

}  // namespace ondrivel::test
