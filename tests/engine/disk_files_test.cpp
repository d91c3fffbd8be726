#include "engine/disk_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/disk_io.h"
#include "support/engine_fixture.h"
#include "support/fault_walk.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

class DiskFilesTest : public ::testing::Test {
  protected:
    DiskFilesTest() : dir(test::make_temp_dir("ondrivel-files")), files(dir / "files") {}
    ~DiskFilesTest() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / "files" / name).string(); }
    std::string bytes_of(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
    fs::path dir;
    DiskFiles files;
};

// Every failure point of a cache write (the folder's open, the temporary's, the write, the
// rename): a write that says it failed leaves the old file whole, one that says it wrote left
// the new one, and no temporary stays behind.
TEST_F(DiskFilesTest, EveryFailurePointOfACacheWriteLeavesOneWholeFile) {
    if (!io::faults_built_in()) GTEST_SKIP() << "a build without fault injection";
    std::string why;
    const int points = test::walk_failure_points(
        [&] { ASSERT_TRUE(files.write_all_bytes(path("a_1.png"), bytes("old picture"))); },
        [&] { return files.write_all_bytes(path("a_1.png"), bytes("new picture"), &why); },
        [&](bool ok) {
            EXPECT_EQ(bytes_of("a_1.png"), ok ? "new picture" : "old picture");
            if (!ok) {
                EXPECT_NE(why.find(path("a_1.png")), std::string::npos) << why;
            }
            EXPECT_EQ(files.list_files(files.data_path()),
                      std::vector<std::string>{path("a_1.png")});
        });
    EXPECT_EQ(points, 4);
}

// A folder given relative to the current one still reads its files back: the cache names
// them by absolute file: URLs (a relative data folder once fetched every image at every
// launch).
TEST_F(DiskFilesTest, ARelativeFolderIsTakenAsAnAbsoluteOne) {
    const fs::path relative = fs::relative(dir / "files", fs::current_path());
    ASSERT_TRUE(relative.is_relative()) << relative;
    DiskFiles from_here(relative);
    EXPECT_EQ(fs::path(from_here.data_path()), dir / "files");
    ASSERT_TRUE(from_here.write_all_bytes(path("a_1.png"), bytes("x")));
    EXPECT_TRUE(files.exists(path("a_1.png")));
}

// Only what is really a file of the folder counts: a link is not there to exists() or
// list_files() whatever it points to, a path outside the folder is refused, and removing a
// link takes the link away, not its target.
TEST_F(DiskFilesTest, LinksAndPathsOutsideTheFolderAreNeverFollowed) {
    fs::create_directories(dir / "files");
    std::ofstream(dir / "target.png") << "keep";
    fs::create_symlink(dir / "target.png", dir / "files" / "link_1.png");
    fs::create_symlink(dir / "none.png", dir / "files" / "dangling_1.png");
    EXPECT_FALSE(files.exists(path("link_1.png")));
    EXPECT_FALSE(files.exists(path("dangling_1.png")));
    EXPECT_TRUE(files.list_files(files.data_path()).empty());
    EXPECT_TRUE(files.remove(path("link_1.png")));
    EXPECT_FALSE(fs::is_symlink(dir / "files" / "link_1.png"));
    EXPECT_TRUE(fs::exists(dir / "target.png"));
    std::string why;
    for (const std::string& outside : std::vector<std::string>{
             (dir / "target.png").string(), path("../target.png"), path("sub/x.png")}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(files.exists(outside));
        EXPECT_FALSE(files.write_all_bytes(outside, bytes("x"), &why));
        EXPECT_NE(why.find("is not a file of"), std::string::npos) << why;
        EXPECT_FALSE(files.remove(outside, &why));
    }
    std::ifstream in(dir / "target.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

}  // namespace
}  // namespace ondrivel
