#include "ui/font_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/engine_fixture.h"
#include "ui/font.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// A fontconfig configuration that knows only the fonts in `fonts` (none when empty).
fs::path config_with(const fs::path& dir, const std::vector<fs::path>& fonts) {
    const fs::path folder = dir / "fonts";
    fs::create_directories(folder);
    for (const auto& f : fonts) fs::copy_file(f, folder / f.filename());
    const fs::path conf = dir / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                        << (fonts.empty() ? "" : "<dir>" + folder.string() + "</dir>\n")
                        << "<cachedir>" << (dir / "cache").string() << "</cachedir>\n"
                        << "</fontconfig>\n";
    return conf;
}

TEST(FontLookupTest, FontconfigFirstThenTheBundledCopyThenASubstitute) {
    const fs::path bundled = fs::path(ONDRIVEL_ASSETS) / "fonts";
    const fs::path system = "/usr/share/fonts/truetype/dejavu";  // fonts-dejavu-core
    const struct {
        std::vector<fs::path> fonts;
        std::vector<std::string> sources;
        const char* first_file;
    } cases[] = {
        {{system / "DejaVuSans.ttf", system / "DejaVuSans-Bold.ttf"},
         {"fontconfig", "bundled"},
         "DejaVuSans.ttf"},
        {{}, {"bundled"}, "DejaVuSans.ttf"},  // fontconfig finds nothing at all
        {{system / "DejaVuSerif.ttf"}, {"bundled", "fontconfig substitute"}, "DejaVuSans.ttf"},
    };
    for (const auto& c : cases) {
        const fs::path dir = test::make_temp_dir("ondrivel-fonts");
        const fs::path conf = config_with(dir, c.fonts);
        const auto found = font_candidates(bundled, conf);
        std::vector<std::string> sources;
        for (const auto& f : found) sources.push_back(f.source);
        EXPECT_EQ(sources, c.sources) << c.fonts.size();
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(fs::path(found[0].regular).filename(), c.first_file);
        EXPECT_EQ(fs::path(found[0].bold).filename(), "DejaVuSans-Bold.ttf");
        // What is offered is a font the UI can read.
        Font font;
        std::string error;
        EXPECT_TRUE(font.load(found[0].regular, found[0].bold, error)) << error;
        if (c.sources.front() == "fontconfig") {
            EXPECT_EQ(fs::path(found[0].regular).parent_path(), dir / "fonts");
        }
        fs::remove_all(dir);
    }
    // Nothing anywhere: no candidate, so the UI says it has no font instead of guessing.
    const fs::path dir = test::make_temp_dir("ondrivel-fonts");
    EXPECT_TRUE(font_candidates({}, config_with(dir, {})).empty());
    EXPECT_TRUE(fontconfig_font("DejaVu Sans", false, config_with(dir / "b", {})).regular.empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
