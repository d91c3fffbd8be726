/*
 * Connects the app's requests to the desktop through SDL and the system's interface list. A URL
 * must pass the scheme check before the opener sees it, and either failure is reported through
 * warn() and returned as false. The screen saver wish is stored first and applied only if SDL
 * video is running; reachability answers come from a short-lived cache.
 */
#include "desktop/desktop_app.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <iostream>

namespace ondrivel {

namespace {

bool sdl_open_url(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

Reachability probe_interfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    Reachability found = Reachability::NotReachable;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may be listed without an address, which leaves this pointer null.
        if (!i->ifa_addr) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = i->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
            found = Reachability::ViaLocalArea;
            break;
        }
    }
    // Both the break and the full walk end here, so the list is freed either way.
    freeifaddrs(list);
    return found;
}

}  // namespace

DesktopApp::DesktopApp(Log* log, UrlOpener opener)
    : log_(log), opener_(opener ? std::move(opener) : UrlOpener(sdl_open_url)) {}

void DesktopApp::warn(const std::string& line) {
    if (log_) {
        log_->warn(line);
    } else {
        std::cerr << "ondrivel: " << line << '\n';
    }
}

bool DesktopApp::open_url(const std::string& url) {
    if (!url_scheme_allowed(url)) {
        warn("not opening '" + url + "': only http, https and market links are opened");
        return false;
    }
    if (!opener_(url)) {
        warn("could not open '" + url + "': no handler took it");
        return false;
    }
    return true;
}

void DesktopApp::set_keep_screen_awake(bool awake) {
    awake_ = awake;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // applied when the window opens
    if (awake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

Reachability DesktopApp::reachability() const {
    const auto now = std::chrono::steady_clock::now();
    // The flag forces the first probe, since a zero checked_ could lie within a second of the
    // steady clock's own start. A failed probe is cached like any other result.
    if (!ever_checked_ || now - checked_ > std::chrono::seconds(1)) {
        reachability_ = probe_interfaces();
        checked_ = now;
        ever_checked_ = true;
    }
    return reachability_;
}

}  // namespace ondrivel
