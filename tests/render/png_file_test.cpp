#include "render/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// A picture written where a link or a second name of another file stands replaces that name
// and leaves the other file as it was; it reads back whole.
TEST(PngFile, AWriteReplacesTheNameAndNeverWritesThroughIt) {
    const fs::path dir = test::make_temp_dir("ondrivel-png");
    std::ofstream(dir / "other.txt") << "keep\n";
    fs::create_symlink(dir / "other.txt", dir / "linked.png");
    fs::create_hard_link(dir / "other.txt", dir / "second-name.png");
    fs::create_symlink(dir / "nowhere" / "x.png", dir / "dangling.png");
    Image image("shot", 2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 200));
    for (const char* name : {"linked.png", "second-name.png", "dangling.png", "new.png"}) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(write_png(image, dir / name, error)) << error;
        EXPECT_FALSE(fs::is_symlink(dir / name));
        EXPECT_EQ(fs::hard_link_count(dir / name), 1u);
        auto back = read_png(dir / name, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, 2);
        EXPECT_EQ(back->rgba()[0], 200);
    }
    EXPECT_EQ(test::file_text(dir / "other.txt"), "keep\n");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
