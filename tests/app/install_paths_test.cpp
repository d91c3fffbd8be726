#include "app/install_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// A folder tree under a temporary root: `data` folders get a missions/ inside, so they count.
class InstallPathsTest : public ::testing::Test {
  protected:
    ~InstallPathsTest() override { fs::remove_all(root_); }
    fs::path make_data(const fs::path& rel) {
        fs::create_directories(root_ / rel / "missions");
        return root_ / rel;
    }
    fs::path at(const fs::path& rel) const { return root_ / rel; }
    const fs::path root_ = test::make_temp_dir("ondrivel-install-paths");
};

TEST_F(InstallPathsTest, TheEnvironmentWinsWhenSet) {
    const fs::path data = make_data("usr/share/ondrivel");
    const InstallDirs dirs{at("usr/bin"), data};
    EXPECT_EQ(find_assets("/elsewhere", at("usr/bin/ondrivel"), dirs), fs::path("/elsewhere"));
    // An empty variable is as good as none.
    EXPECT_EQ(find_assets("", at("usr/bin/ondrivel"), dirs), data);
}

TEST_F(InstallPathsTest, GamesLayoutInstalledAndStaged) {
    // Installed where it was configured: the compiled-in data folder, not <exe>/../share.
    const fs::path data = make_data("usr/share/games/ondrivel");
    make_data("usr/share/ondrivel");
    const InstallDirs dirs{at("usr/games"), data};
    EXPECT_EQ(find_assets(nullptr, at("usr/games/ondrivel"), dirs), data);

    // The same layout under another root (a DESTDIR, a copied tree): found beside the program.
    const fs::path staged = make_data("stage/usr/share/games/ondrivel");
    EXPECT_EQ(find_assets(nullptr, at("stage/usr/games/ondrivel"), dirs), staged);
}

TEST_F(InstallPathsTest, FallbacksInOrder) {
    const InstallDirs dirs{at("usr/games"), at("usr/share/games/ondrivel")};
    // A build folder in a source tree finds the tree's assets.
    const fs::path tree = make_data("src/ondrivel/assets");
    EXPECT_EQ(find_assets(nullptr, at("src/ondrivel/build/ondrivel"), dirs), tree);
    // A program moved elsewhere still finds the configured folder...
    const fs::path configured = make_data("usr/share/games/ondrivel");
    EXPECT_EQ(find_assets(nullptr, at("opt/bin/ondrivel"), dirs), configured);
    // ...and before it, the relocatable <exe>/../share/ondrivel only when that is all there is.
    fs::remove_all(configured);
    const fs::path relocated = make_data("opt/share/ondrivel");
    EXPECT_EQ(find_assets(nullptr, at("opt/bin/ondrivel"), dirs), relocated);
    // Nothing at all, or no program path: ./assets, which says what is missing when read.
    EXPECT_EQ(find_assets(nullptr, at("none/bin/ondrivel"), dirs), fs::path("assets"));
    EXPECT_EQ(find_assets(nullptr, fs::path(), dirs), fs::path("assets"));
}

TEST_F(InstallPathsTest, AFolderWithoutMissionsDoesNotCount) {
    fs::create_directories(at("usr/share/games/ondrivel"));  // empty: a half-removed package
    const fs::path relocated = make_data("usr/share/ondrivel");
    const InstallDirs dirs{at("usr/games"), at("usr/share/games/ondrivel")};
    EXPECT_EQ(find_assets(nullptr, at("usr/games/ondrivel"), dirs), relocated.lexically_normal());
}

}  // namespace
}  // namespace ondrivel
