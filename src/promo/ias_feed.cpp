/*
 * Turns the text of a promotion feed into checked entries and works out, from an image address,
 * whether it may be fetched, under which key and stamp it is cached and what its cache file is
 * called. Parsing resolves relative image addresses against the feed's own, so the later steps
 * work on full ones. The cache name builder and the cache name test share one pattern, base,
 * underscore, stamp and optional extension, and must change together. Nothing here keeps state or
 * touches the disk.
 */
#include "promo/ias_feed.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/http.h"
#include "platform/json.h"

namespace ondrivel {

namespace {

// A feed value as text: strings as they are, numbers as written; anything else is refused.
bool value_text(const Json& entry, const char* key, std::string& out) {
    // A missing key, null, a boolean, an array or an object gives false and leaves out untouched.
    // A slotid written as the number 12 becomes "12" and works like the string.
    auto it = entry.find(key);
    if (it == entry.end()) return false;
    if (it->is_string()) {
        out = it->get<std::string>();
        return true;
    }
    if (it->is_number()) {
        out = it->dump();
        return true;
    }
    return false;
}

// 32-bit FNV-1a, with the multiplication wrapping by design. The result goes into file names, so
// it has to stay the same from one run to the next.
std::uint32_t fnv1a(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Drops unsuitable characters instead of replacing them, so no path separator survives. Leading
// dots go after the filtering, because removing a character can bring a dot to the front: " .a b"
// becomes "ab". The result may be empty.
std::string keep_safe(const std::string& s, std::size_t limit) {
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') out += static_cast<char>(c);
    while (!out.empty() && out[0] == '.') out.erase(0, 1);
    if (out.size() > limit) out.resize(limit);
    return out;
}

// A feed's text in a log line: control characters as \xNN, so the feed cannot start lines of
// its own or drive a terminal, and a long one cut short.
std::string shown(const std::string& s) {
    constexpr std::size_t kShown = 40;
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return s.size() > kShown ? out + "..." : out;
}

}  // namespace

// Text that is all white space gives "". The casts matter because isspace is undefined for
// negative char values.
std::string ias_trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// All or nothing: after a fault, error is set and entries is empty, so a caller never gets half a
// feed. The first fault met ends the reading.
IasFeed parse_ias_feed(const std::string& text, const std::string& feed_url, bool main) {
    const char* set = main ? "main" : "back-screen";
    IasFeed feed;
    feed.url = feed_url;
    // The false turns exceptions off, so malformed text comes back as a discarded value.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        feed.error = "Promotion feed " + feed_url + " is not valid JSON";
        return feed;
    }
    // Set before the shape is checked, so a caller can tell text that is not JSON from JSON of the
    // wrong shape.
    feed.json = true;
    if (!root.is_object()) {
        feed.error = std::string("Promotion feed is not a JSON object; ") + set + " set not ready";
        return feed;
    }
    auto slots = root.find("slots");
    // No slots is an empty feed, not a fault: error stays empty.
    if (slots == root.end() || slots->is_null()) return feed;
    if (!slots->is_array()) {
        feed.error =
            std::string("Promotion feed \"slots\" is not an array; ") + set + " set not ready";
        return feed;
    }
    const std::size_t count = slots->size();
    for (std::size_t i = 0; i < count; ++i) {
        // The main set reads the entries last to first; either way an entry's number is its
        // place in the feed.
        const std::size_t at = main ? count - 1 - i : i;
        // Counted from 1. With three entries the main set meets numbers 3, 2, 1, so of several bad
        // entries it reports the last one in the feed and the back-screen set the first.
        const std::string number = std::to_string(at + 1);
        const Json& e = (*slots)[at];
        IasFeedEntry entry;
        std::string slotid;
        const bool fields = e.is_object() && value_text(e, "slotid", slotid) &&
                            value_text(e, "adurl", entry.adurl) &&
                            value_text(e, "imgurl", entry.imgurl);
        if (!fields) {
            feed.error = "Promotion feed entry " + number +
                         " needs \"slotid\", \"adurl\" and \"imgurl\" as text or numbers; " + set +
                         " set not ready";
            feed.entries.clear();
            return feed;
        }
        // The length test comes first because size() - 2 would wrap on a shorter text. Only the
        // last two characters count: "12b" is screen 2, slot 'b', so a screen number is a single
        // digit.
        if (slotid.size() < 2 ||
            !std::isdigit(static_cast<unsigned char>(slotid[slotid.size() - 2]))) {
            feed.error = "Promotion feed entry " + number + " has slotid \"" + shown(slotid) +
                         "\" (expected a screen digit and a slot character at its end); " + set +
                         " set not ready";
            feed.entries.clear();
            return feed;
        }
        entry.imgurl = ias_resolve_beside(entry.imgurl, feed_url);
        entry.screen = slotid[slotid.size() - 2] - '0';
        entry.slot = slotid.back();
        feed.entries.push_back(std::move(entry));
    }
    return feed;
}

std::string ias_resolve_beside(const std::string& url, const std::string& feed) {
    if (url.empty() || url.find("://") != std::string::npos || url.find(':') != std::string::npos)
        return url;
    // The query and fragment go first, since a slash inside them would be taken for the end of the
    // folder.
    const std::string base = feed.substr(0, feed.find_first_of("?#"));
    const auto scheme_end = base.find("://");
    if (scheme_end == std::string::npos) return url;
    if (url[0] == '/') {
        const auto host_end = base.find('/', scheme_end + 3);
        return base.substr(0, host_end) + url;
    }
    const auto last = base.rfind('/');
    if (last == std::string::npos || last < scheme_end + 3) return base + "/" + url;
    return base.substr(0, last + 1) + url;
}

// "a.png?7" gives key "a.png" and stamp 7. Without a "?" the whole address is the key and the
// stamp stays at its default.
IasImageKey ias_image_key(const std::string& imgurl) {
    IasImageKey k;
    const auto mark = imgurl.find('?');
    k.key = imgurl.substr(0, mark);
    if (mark != std::string::npos) {
        // Whole-text decimal up to any further "?", as the feed writes it; anything else
        // (v=2, 1.5, too big) is 0.
        const auto next = imgurl.find('?', mark + 1);
        const std::string t = ias_trim(imgurl.substr(
            mark + 1, next == std::string::npos ? std::string::npos : next - mark - 1));
        const char* b = t.data();
        const char* e = t.data() + t.size();
        // from_chars takes a minus but not a plus, so a plus is stepped over here.
        if (b != e && *b == '+') ++b;
        int v = 0;
        const auto r = std::from_chars(b, e, v);
        if (b != e && r.ec == std::errc() && r.ptr == e) k.stamp = v;
    }
    return k;
}

namespace {

// Lower-cased, so "HTTPS" compares equal to "https". Text before the colon with a character no
// scheme may hold, as in "img/a:1", gives "".
std::string scheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return s;
}

// The checking side of keep_safe: it accepts what that function leaves, except an empty text. An
// extension is tested with dots off.
bool safe_part(const std::string& s, std::size_t limit, bool dots) {
    if (s.empty() || s.size() > limit || s[0] == '.') return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '-' || (dots && c == '.'))) return false;
    return true;
}

// A stamp as std::to_string writes an int: no sign but a leading minus, no leading zero.
bool stamp_text(const std::string& s) {
    const std::string digits = !s.empty() && s[0] == '-' ? s.substr(1) : s;
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1) ||
        (digits == "0" && s[0] == '-'))
        return false;
    for (unsigned char c : digits)
        if (!std::isdigit(c)) return false;
    // Ten digits can still overflow an int: 2147483648 passes the length test and is refused here.
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Returns "" when the image may be fetched, otherwise the reason as text for a message. Expects an
// address already resolved, since a relative one has no scheme and is refused.
std::string ias_image_address_problem(const std::string& imgurl, const std::string& feed_url) {
    const std::string image = scheme(imgurl);
    if (image == "http" || image == "https") return {};
    if (image != "file") return "only http, https and (from a local feed) file images are fetched";
    if (scheme(feed_url) != "file")
        return "a feed fetched over the network may not name local files";
    std::string feed_path, image_path;
    if (!file_url_path(feed_url, feed_path) || !file_url_path(imgurl, image_path))
        return "not a local file address";
    namespace fs = std::filesystem;
    // Normalising works on the text alone and folds ".." away before the comparison. For a feed in
    // /d/promo, the image /d/promo/img/a.png gives "img/a.png" and passes, while /d/promo/../x.png
    // gives "../x.png" and is refused.
    const fs::path folder = fs::path(feed_path).lexically_normal().parent_path();
    const fs::path file = fs::path(image_path).lexically_normal();
    const auto rel = file.lexically_relative(folder);
    // The empty test must come first, as an empty path has no first part to read. Comparing that
    // part whole keeps a folder named "..img" allowed.
    if (rel.empty() || *rel.begin() == ".." || rel == "." || file.filename().empty())
        return "a local image must be inside the feed's folder";
    return {};
}

bool ias_is_cache_file_name(const std::string& name) {
    std::string plain = name;
    if (const auto tmp = name.rfind(".tmp-"); tmp != std::string::npos) {
        // A temporary's process id; anything else there may be an extension of the cache's own.
        const std::string pid = name.substr(tmp + 5);
        if (!pid.empty() && pid.size() <= 10 &&
            pid.find_first_not_of("0123456789") == std::string::npos)
            plain = name.substr(0, tmp);
    }
    // base "_" stamp, then "." extension or nothing; the base may hold dots and underscores of
    // its own, so every "_" is tried.
    for (std::size_t us = plain.find('_'); us != std::string::npos; us = plain.find('_', us + 1)) {
        // For "my_pic_7.png" the first underscore gives the stamp "pic_7", which fails; the second
        // gives base "my_pic", stamp "7" and extension "png", which passes.
        const std::string base = plain.substr(0, us);
        const std::string rest = plain.substr(us + 1);
        const auto dot = rest.find('.');
        const std::string stamp = rest.substr(0, dot);
        if (!safe_part(base, 64, true) || !stamp_text(stamp)) continue;
        if (dot == std::string::npos) return true;
        if (safe_part(rest.substr(dot + 1), 8, false)) return true;
    }
    return false;
}

std::string ias_cache_file_name(const std::string& key, int stamp) {
    std::string name = key;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::string base = name, ext;
    const auto dot = name.rfind('.');
    // A dot in first place starts no extension: ".png" is all base and becomes "png".
    if (dot != std::string::npos && dot > 0) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    base = keep_safe(base, 64);
    ext = keep_safe(ext, 8);
    // Nothing usable was left of the name, as when the key ends in a slash. The hash covers the
    // whole key, so such images from different folders still get names of their own, barring a
    // collision.
    if (base.empty()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "ias%08x", fnv1a(key));
        base = buf;
    }
    return base + "_" + std::to_string(stamp) + (ext.empty() ? "" : "." + ext);
}

}  // namespace ondrivel
