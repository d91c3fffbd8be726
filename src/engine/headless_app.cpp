/*
 * Keeps each accepted URL in order and tells the observer about refused ones too.
 */
#include "engine/headless_app.h"

namespace ondrivel {

bool HeadlessApp::open_url(const std::string& url) {
    const bool allowed = url_scheme_allowed(url);
    if (allowed) opened_.push_back(url);
    if (link_observer_) link_observer_(url, allowed);
    return allowed;
}

}  // namespace ondrivel
