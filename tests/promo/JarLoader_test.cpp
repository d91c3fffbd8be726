/*
 * Checks what the Java bridge answers when no Java class is behind it: an empty package list, a
 * density of 96 and toast calls that simply return. It also checks that a single bridge object
 * survives in the scene and that the ad manager copes with the empty list.
 */
#include "promo/JarLoader.h"

#include <gtest/gtest.h>

#include "promo/IAS_Manager.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {
namespace {

using JarLoaderTest = EngineTest;

TEST_F(JarLoaderTest, WithoutAJavaBridgeEveryCallFallsBack) {
    engine->register_scene(0, "Test", [](Engine&) {});
    engine->load_scene_now(0);
    EXPECT_EQ(JarLoader::GetPackageList(*engine, "com.pellimor."), "");
    EXPECT_EQ(JarLoader::GetDensity(*engine), 96);
    JarLoader::DisplayToastMessage(*engine, "hi");
    JarLoader::CancelToastMessage(*engine);
    EXPECT_TRUE(JarLoader::state(*engine).ScriptReady);
    EXPECT_FALSE(JarLoader::state(*engine).JavaClass);
    // A second bridge placed in the scene removes itself.
    GameObject& extra = engine->create_object("Another");
    extra.add_component<JarLoader>();
    // Removal is checked after one frame; this test never creates JarLoaderObj itself.
    runner.run_frames(1);
    EXPECT_EQ(engine->find("Another"), nullptr);
    EXPECT_NE(engine->find("JarLoaderObj"), nullptr);
    // The manager then treats nothing as installed.
    GameObject& host = engine->create_object("IAS");
    IAS_Manager& m = host.add_component<IAS_Manager>();
    m.UpdateInstalledPackages();
    EXPECT_TRUE(m.InstalledApps.empty());
}

}  // namespace
}  // namespace ondrivel::test
