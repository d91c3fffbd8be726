/*
 * Records each URL whose scheme is allowed and refuses the others.
 */
#include "engine/headless_app.h"

namespace ondrivel {

bool HeadlessApp::open_url(const std::string& url) {
    if (!url_scheme_allowed(url)) return false;
    opened_.push_back(url);
    return true;
}

}  // namespace ondrivel
