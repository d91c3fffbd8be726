/*
 * Joins host, path and package id into one address; "h" and "h//" give the same result.
 */
#include "frontend/StorePage.h"

namespace ondrivel {

std::string store_page_url(std::string_view host) {
    while (!host.empty() && host.back() == '/') host.remove_suffix(1);
    std::string url(host);
    url += kStorePagePath;
    url += "?id=";
    url += kPackageId;
    return url;
}

}  // namespace ondrivel
