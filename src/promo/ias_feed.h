#pragma once
// The promotion feed as text, read into its entries, and the image addresses it holds turned
// into cache keys and file names. Plain functions over text: nothing here fetches or logs.
//
// A feed is {"slots": [{"slotid": "21", "adurl": "...", "imgurl": "b.png?12"}, ...]}; the last
// two characters of a slot id are the screen digit and the slot.

#include <string>
#include <vector>

namespace ondrivel {

struct IasFeedEntry {
    int screen = 0;  // 0 to 9, as the slot id's digit says
    char slot = 0;
    std::string adurl, imgurl;
};

struct IasFeed {
    // Where it was read from: what its image addresses are judged by.
    std::string url;
    // False when the text was no JSON at all: such a feed is not kept, and is fetched again.
    bool json = false;
    // Empty when the feed was read; else one line naming the fault and the set left not ready.
    std::string error;
    // The main set's entries run last to first, the back-screen set's in document order.
    std::vector<IasFeedEntry> entries;

    bool ok() const { return error.empty(); }
};

// Reads a feed fetched from `feed_url` for the main set (`main`) or the back-screen set. A
// relative image address is taken from beside the feed; a missing or null "slots" is an empty
// feed.
IasFeed parse_ias_feed(const std::string& text, const std::string& feed_url, bool main);

// `url` taken from beside `feed` when it is relative, as a browser would; else as it stands.
std::string ias_resolve_beside(const std::string& url, const std::string& feed);

// The image key (URL before its first "?") and the version stamp after it (0 when absent or
// not an integer).
struct IasImageKey {
    std::string key;
    int stamp = 0;
};
IasImageKey ias_image_key(const std::string& imgurl);
// The cache file name for a key and stamp: base + "_" + stamp + extension, reduced to
// [A-Za-z0-9._-] with no leading dot, bounded in length, never a path.
std::string ias_cache_file_name(const std::string& key, int stamp);

// Why an image address may not be fetched for a feed read from `feed_url`, in a few words;
// empty when it may. Any feed may name http and https images; only a file: feed may name
// file: images, and only inside its own folder; nothing else is fetched.
std::string ias_image_address_problem(const std::string& imgurl, const std::string& feed_url);

// Whether `name` is one the cache makes: ias_cache_file_name's form, or its temporary while it
// is written (<name>.tmp-<digits>). The clean-up deletes nothing else.
bool ias_is_cache_file_name(const std::string& name);

// `s` without its leading and trailing white space.
std::string ias_trim(const std::string& s);

}  // namespace ondrivel
