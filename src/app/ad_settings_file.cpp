/*
 * Reads a JSON settings file and copies recognised values over the defaults already held in the
 * caller's structures. The text first passes through quote_overflowing_numbers, is then parsed
 * without exceptions, and is finally read key by key through Reader. Problems are logged as
 * warnings rather than raised, and a bad value costs just its own key, while text that does not
 * parse leaves everything as it was.
 */
#include "app/ad_settings_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace ondrivel {

namespace {

using nlohmann::json;

// Each reader method writes `out` only when the key is present and valid; a missing key is silent,
// a wrong one is logged. It holds references, so the source string and the log must outlive it.
struct Reader {
    const std::string& source;
    Log& log;

    void bad(const std::string& key, const char* expected) {
        log.warn(source + ": \"" + key + "\" should be " + expected + "; default kept");
    }
    void flag(const json& o, const char* key, bool& out) {
        if (!o.contains(key)) return;
        if (o[key].is_boolean())
            out = o[key].get<bool>();
        else
            bad(key, "true or false");
    }
    // Both bounds are inclusive, and the type is tested before the value is taken, as
    // get<double>() on a string would throw.
    void number(const json& o, const char* key, double lo, double hi, double& out) {
        if (!o.contains(key)) return;
        if (o[key].is_number() && o[key].get<double>() >= lo && o[key].get<double>() <= hi)
            out = o[key].get<double>();
        else
            bad(key, ("a number from " + std::to_string(lo) + " to " + std::to_string(hi)).c_str());
    }
    void text(const json& o, const char* key, std::string& out) {
        if (!o.contains(key)) return;
        if (o[key].is_string())
            out = o[key].get<std::string>();
        else
            bad(key, "a string");
    }
    // All three entries are checked before the first is written, so a list with one bad id leaves
    // the whole previous set in place rather than a mixture.
    void ids(const json& o, const char* key, std::string (&out)[3]) {
        if (!o.contains(key)) return;
        const json& a = o[key];
        if (!a.is_array() || a.size() != 3) return bad(key, "a list of three ad-unit ids");
        for (const auto& v : a)
            if (!v.is_string()) return bad(key, "a list of three ad-unit ids");
        for (int i = 0; i < 3; ++i) out[i] = a[static_cast<std::size_t>(i)].get<std::string>();
    }
};

}  // namespace

void read_ad_settings(const std::filesystem::path& file, AdSettings& ads,
                      TestAdNetworkSettings& network, std::string& promo_feed_url, Log& log) {
    std::string content, why;
    // A file that cannot be read is not fatal: the caller's values stand and the reason is logged.
    if (!read_text_file(file, kMaxSettingsBytes, content, why)) {
        log.warn("cannot read the settings file " + file.string() + " (" + why +
                 "); defaults used");
        return;
    }
    parse_ad_settings(content, file.string(), ads, network, promo_feed_url, log);
}

// The JSON parser rejects a whole document over one number too large for a double. Putting such a
// number in quotes makes it a string, which Reader then refuses for that key alone: {"latency":
// 1e999} becomes {"latency": "1e999"}, latency keeps its default and the other settings are still
// read.
std::string quote_overflowing_numbers(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (in_string) {
            out += c;
            // Copies the escaped character along with its backslash, so an escaped quote does not
            // end the string early and digits later in it are not taken for numbers.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            if (c == '"') in_string = false;
            ++i;
            continue;
        }
        if (c == '"') in_string = true;
        const bool starts_number = c == '-' || (c >= '0' && c <= '9');
        if (!starts_number) {
            out += c;
            ++i;
            continue;
        }
        // The longest run a JSON number could be; whether it is one is the parser's business.
        std::size_t end = i + 1;
        while (end < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
            ++end;
        const std::string token = text.substr(i, end - i);
        char* stop = nullptr;
        const double v = std::strtod(token.c_str(), &stop);
        // Quoted only if strtod consumed the whole token and overflowed. A malformed run such as
        // 1-2 stops early and is passed on unchanged for the parser to reject; a number too small
        // for a double comes back finite and is also left alone.
        if (stop == token.c_str() + token.size() && !std::isfinite(v))
            out += '"' + token + '"';
        else
            out += token;
        i = end;
    }
    return out;
}

void parse_ad_settings(const std::string& text, const std::string& source, AdSettings& ads,
                       TestAdNetworkSettings& network, std::string& promo_feed_url, Log& log) {
    // The final false turns exceptions off, so a syntax error yields a discarded value, tested
    // next.
    const json root = json::parse(quote_overflowing_numbers(text), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        log.warn(source + " is not a JSON object; ad defaults used");
        return;
    }
    Reader r{source, log};
    // A section that is absent or not an object is passed over without a warning.
    if (root.contains("ads") && root["ads"].is_object()) {
        const json& a = root["ads"];
        r.flag(a, "testAds", ads.test_ads);
        r.flag(a, "loadBannerInStart", ads.load_banner_in_start);
        // Goes through a double because number() checks in that type. It starts at the current
        // setting, so a rejected value casts back to what was there; an accepted fraction is
        // truncated, 2.7 giving 2.
        double size = static_cast<double>(ads.banner_size);
        r.number(a, "bannerAdsize", 0, 5, size);
        ads.banner_size = static_cast<BannerAdSizes>(static_cast<int>(size));
        double pos = static_cast<double>(ads.banner_position);
        r.number(a, "bannerAdPosition", 0, 6, pos);
        ads.banner_position = static_cast<AdPosition>(static_cast<int>(pos));
        r.ids(a, "banner", ads.banner);
        r.ids(a, "interstitial", ads.interstitial);
        r.ids(a, "rewarded", ads.rewarded);
        r.ids(a, "rewardedInterstitial", ads.rewarded_interstitial);
        r.text(a, "appOpen", ads.app_open);
        r.text(a, "privacyKorvane", ads.privacy_korvane);
        r.text(a, "privacyPellimor", ads.privacy_pellimor);
    }
    if (root.contains("testAdNetwork") && root["testAdNetwork"].is_object()) {
        const json& n = root["testAdNetwork"];
        if (n.contains("fill") && n["fill"].is_object()) {
            // The keys inside "fill" are the names ad_format_name gives for formats 0 to 4, each a
            // rate from 0 to 1 stored at the same index.
            for (int f = 0; f < 5; ++f)
                r.number(n["fill"], ad_format_name(static_cast<AdFormat>(f)), 0, 1,
                         network.fill_rate[f]);
        }
        r.number(n, "latency", 0, 60, network.latency);
        r.flag(n, "noNetwork", network.no_network);
        double seed = network.seed;
        // The upper bound is the largest 32-bit unsigned value, which a double holds exactly, so
        // the cast below cannot overflow.
        r.number(n, "seed", 0, 4294967295.0, seed);
        network.seed = static_cast<std::uint32_t>(seed);
    }
    if (root.contains("promo") && root["promo"].is_object()) {
        const json& p = root["promo"];
        // The fetcher itself takes only http, https and file addresses.
        r.text(p, "feedUrl", promo_feed_url);
    }
}

}  // namespace ondrivel
