/*
 * Checks where the UI looks for its font files, in which order, and how a face is read once found.
 * The lookup tests write a fontconfig configuration of their own into a temporary folder, so the
 * fonts set up on the machine do not affect the result. Candidates come back best first, each with
 * its source and its regular and bold paths. The reading test compares a face loaded from a file
 * with the same bytes sent through a pipe, then tries files that must be refused.
 */
#include "ui/font_lookup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/engine_fixture.h"
#include "ui/font.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// A fontconfig configuration that knows only the fonts in `fonts` (none when empty).
fs::path config_with(const fs::path& dir, const std::vector<fs::path>& fonts) {
    const fs::path folder = dir / "fonts";
    // This makes `dir` as well when it does not exist yet, which the last lookup below relies on
    // for its subfolder.
    fs::create_directories(folder);
    // copy_file throws when the source is missing or the target already exists, so a folder can
    // take the same font only once.
    for (const auto& f : fonts) fs::copy_file(f, folder / f.filename());
    const fs::path conf = dir / "fonts.conf";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its path is returned. The cache lies inside `dir` and goes away with it.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                        << (fonts.empty() ? "" : "<dir>" + folder.string() + "</dir>\n")
                        << "<cachedir>" << (dir / "cache").string() << "</cachedir>\n"
                        << "</fontconfig>\n";
    return conf;
}

TEST(FontLookupTest, FontconfigFirstThenTheBundledCopyThenASubstitute) {
    const fs::path bundled = fs::path(ONDRIVEL_ASSETS) / "fonts";
    const fs::path system = "/usr/share/fonts/truetype/dejavu";  // fonts-dejavu-core
    // Each case gives the fonts fontconfig may see, the sources expected in order, and the file
    // that must come first. With only the serif face to be seen, fontconfig's answer is a mere
    // substitute and ranks behind the bundled copy.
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
        // The bundled regular face has the same file name, so only the folder shows that the first
        // candidate really came from fontconfig.
        if (c.sources.front() == "fontconfig") {
            EXPECT_EQ(fs::path(found[0].regular).parent_path(), dir / "fonts");
        }
        fs::remove_all(dir);
    }
    // Nothing anywhere: no candidate, so the UI says it has no font instead of guessing.
    const fs::path dir = test::make_temp_dir("ondrivel-fonts");
    // An empty bundled path and a configuration without fonts leave both sources with nothing to
    // offer.
    EXPECT_TRUE(font_candidates({}, config_with(dir, {})).empty());
    EXPECT_TRUE(fontconfig_font("DejaVu Sans", false, config_with(dir / "b", {})).regular.empty());
    fs::remove_all(dir);
}

TEST(FontTest, AFaceIsReadWholeFromAFileOrAStreamAndBadFilesAreRefused) {
    const fs::path bundled = fs::path(ONDRIVEL_ASSETS) / "fonts" / "DejaVuSans.ttf";
    const fs::path dir = test::make_temp_dir("ondrivel-font-read");
    std::ifstream original(bundled, std::ios::binary);
    // The stream buffer iterators copy the raw bytes without skipping whitespace. The extra
    // brackets keep the line from being read as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(original)), {});
    ASSERT_GT(bytes.size(), 100000u);
    std::ofstream(dir / "empty.ttf");
    // Eight bytes end inside the 12 byte header of a TrueType file, so this file starts correctly
    // but cannot be used.
    std::ofstream(dir / "cut.ttf", std::ios::binary) << bytes.substr(0, 8);
    // A pipe has no size to read up to: the face is read to its end instead.
    const fs::path pipe = dir / "pipe.ttf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing waits until a reader opens it, so the writer needs a thread of
    // its own. It uses `pipe` and `bytes` by reference and must be joined while they still exist.
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << bytes; });

    Font from_file, from_pipe;
    std::string error;
    // The load has to come before the join, or the writer would wait for a reader that never
    // arrives. A failure here must not return early either: destroying a thread that is not joined
    // ends the program.
    EXPECT_TRUE(from_pipe.load(pipe.string(), "", error)) << error;  // opening it frees the writer
    writer.join();
    ASSERT_TRUE(from_file.load(bundled.string(), "", error)) << error;
    ASSERT_TRUE(from_pipe.loaded());
    // The loop also visits the literal's closing zero, so five advances are compared.
    for (char32_t c : U"Wg9?") EXPECT_EQ(from_pipe.advance(c, false), from_file.advance(c, false));
    EXPECT_GT(from_file.ascent(false), 0.0f);

    const struct {
        const char* file;
        const char* says;
    } bad[] = {{"empty.ttf", "is not a TrueType font"},
               {"cut.ttf", "is not a TrueType font"},
               {"missing.ttf", "cannot read"}};
    for (const auto& b : bad) {
        Font font;
        // The message is cleared so that text left by the previous file cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(font.load((dir / b.file).string(), "", error)) << b.file;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.file << ": " << error;
        EXPECT_FALSE(font.loaded()) << b.file;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
