/*
 * Asks fontconfig for font files and arranges the answers, with the bundled copy, into a list to
 * try in order. match() makes one query for one weight, fontconfig_font() pairs a regular and a
 * bold query on one configuration, and font_candidates() builds the list. An empty path means "not
 * found" throughout, so failures shorten the list instead of raising errors.
 */
#include "ui/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "engine/lazy_library.h"
#include "ui/theme.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes of its own while parsing the system's configuration, which the
// leak checker would report against every program that draws a label.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace ondrivel {

namespace {

// Only for a configuration created here. The one from FcConfigGetCurrent() belongs to fontconfig
// and must not be destroyed.
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The string fontconfig hands back lives inside the pattern, so it is copied before the pattern is
// freed.
std::string text_of(FcPattern* p, const char* key) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, key, 0, &s) == FcResultMatch && s
               ? reinterpret_cast<const char*>(s)
               : std::string();
}

// One face's file, or empty. stb_truetype reads the first face of a file only.
std::string match(FcConfig* config, const std::string& family, int weight, bool exact) {
    Pattern want(FcPatternCreate());
    if (!want) return {};
    FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(want.get(), FC_WEIGHT, weight);
    FcPatternAddInteger(want.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch: the first applies the configuration's
    // rules, the second fills in what the pattern still lacks.
    FcConfigSubstitute(config, want.get(), FcMatchPattern);
    FcDefaultSubstitute(want.get());
    FcResult result = FcResultNoMatch;
    Pattern got(FcFontMatch(config, want.get(), &result));
    if (!got || result != FcResultMatch) return {};
    int index = 0;
    // A face further inside a collection file is refused, as loading that file would give its
    // first face instead. A pattern with no index is accepted.
    if (FcPatternGetInteger(got.get(), FC_INDEX, 0, &index) == FcResultMatch && index != 0)
        return {};
    // fontconfig answers with its nearest font even when the family isn't installed, so the name
    // has to be compared.
    if (exact && text_of(got.get(), FC_FAMILY) != family) return {};
    return text_of(got.get(), FC_FILE);
}

}  // namespace

FontFiles fontconfig_font(const std::string& family, bool exact,
                          const std::filesystem::path& config_file) {
    // Without fontconfig the bundled font is the one candidate.
    std::string unused;
    // Must come before the first fontconfig call, as the library is loaded only on demand.
    if (!lazy_load(lazy_fontconfig, unused)) return {};
    std::unique_ptr<FcConfig, ConfigDeleter> own;
    FcConfig* config = nullptr;
    if (config_file.empty()) {
        if (!FcInit()) return {};
        config = FcConfigGetCurrent();
    } else {
        // `own` frees this configuration on every way out, so `config` must not outlive the
        // function.
        own.reset(FcConfigCreate());
        if (!own ||
            !FcConfigParseAndLoad(own.get(), reinterpret_cast<const FcChar8*>(config_file.c_str()),
                                  FcTrue) ||
            !FcConfigBuildFonts(own.get()))
            return {};
        config = own.get();
    }
    FontFiles f;
    f.regular = match(config, family, FC_WEIGHT_REGULAR, exact);
    if (f.regular.empty()) return {};
    f.bold = match(config, family, FC_WEIGHT_BOLD, exact);
    if (f.bold == f.regular) f.bold.clear();  // no bold face: the regular one draws both
    return f;
}

std::vector<FontFiles> font_candidates(const std::filesystem::path& bundled_dir,
                                       const std::filesystem::path& config_file) {
    std::vector<FontFiles> out;
    const theme::Face& face = theme::kFace;
    FontFiles system = fontconfig_font(std::string(face.family), true, config_file);
    if (!system.regular.empty()) {
        system.source = "fontconfig";
        out.push_back(system);
    }
    std::error_code ec;
    // The error code overload keeps an unreadable folder from throwing. Only the regular file is
    // checked, since Font::load() does without a missing bold one.
    if (!bundled_dir.empty() &&
        std::filesystem::is_regular_file(bundled_dir / face.regular_file, ec))
        out.push_back({(bundled_dir / face.regular_file).string(),
                       (bundled_dir / face.bold_file).string(), "bundled"});
    FontFiles any = fontconfig_font("sans-serif", false, config_file);
    // Where the system's default sans-serif is already the theme's family, both queries give the
    // same file, and it is listed once.
    if (!any.regular.empty() && any.regular != system.regular) {
        any.source = "fontconfig substitute";
        out.push_back(any);
    }
    return out;
}

}  // namespace ondrivel
