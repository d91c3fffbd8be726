// The promotion feed: any text is read into entries or refused with one line, for either set,
// every image address in it gives a cache file name that stays inside the cache folder and
// that the clean-up knows as the cache's, and no address a network feed names is local.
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
    // The clean-up knows every name the cache makes as its own.
    if (!ondrivel::ias_is_cache_file_name(name)) __builtin_trap();
    // Whatever the address, it is judged without a fault, and a local one only for a local
    // feed.
    for (const char* feed : {"http://h/promo/ad/1.json", "file:///srv/promo/ad/1.json"}) {
        const std::string why = ondrivel::ias_image_address_problem(imgurl, feed);
        if (why.empty() && feed[0] == 'h' && imgurl.size() >= 5 && (imgurl[0] | 0x20) == 'f' &&
            (imgurl[1] | 0x20) == 'i' && (imgurl[2] | 0x20) == 'l' && (imgurl[3] | 0x20) == 'e' &&
            imgurl[4] == ':')
            __builtin_trap();
    }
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
