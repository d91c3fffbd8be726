#pragma once
// The app's store details page, opened by the rating prompts and the menu's "Rate us". The
// whole address is an app setting (its host part being the one that differs between stores);
// these are the defaults, kept here and nowhere else. Any thread.

#include <string>
#include <string_view>

namespace ondrivel {

inline constexpr std::string_view kStoreHost = "https://play.google.com";
inline constexpr std::string_view kStorePagePath = "/store/apps/details";
inline constexpr std::string_view kPackageId = "com.Korvane.Ondrivel";

// host + "/store/apps/details?id=com.Korvane.Ondrivel"; a trailing slash on the host is dropped.
std::string store_page_url(std::string_view host = kStoreHost);

// The address the scenes open. The app installs one as an engine service when its settings
// name a different store; without one the scenes use store_page_url().
struct StorePageSetting {
    std::string url = store_page_url();
};

}  // namespace ondrivel
