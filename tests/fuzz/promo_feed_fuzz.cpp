// The promotion feed: any text is read into entries or refused with one line, for either set,
// and every image address in it gives a cache file name that stays inside the cache folder.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "promo/ias_feed.h"

namespace {

void check_file_name(const std::string& imgurl) {
    const ondrivel::IasImageKey k = ondrivel::ias_image_key(imgurl);
    if (imgurl.compare(0, k.key.size(), k.key) != 0) __builtin_trap();
    const std::string name = ondrivel::ias_cache_file_name(k.key, k.stamp);
    if (name.empty() || name[0] == '.' || name.size() > 90) __builtin_trap();
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool main : {true, false}) {
        const auto feed = ondrivel::parse_ias_feed(text, "http://h/promo/ad/1.json?v=1", main);
        // A refused feed has no entries; text that is no JSON is always refused; a fault is
        // one line, whatever the feed holds.
        if (!feed.ok() && !feed.entries.empty()) __builtin_trap();
        if (!feed.json && feed.ok()) __builtin_trap();
        if (feed.error.find('\n') != std::string::npos) __builtin_trap();
        for (const auto& e : feed.entries) {
            if (e.screen < 0 || e.screen > 9) __builtin_trap();
            check_file_name(e.imgurl);
        }
    }
    // The image address as it stands too, unresolved: whatever a feed could put there.
    check_file_name(text);
    return 0;
}
