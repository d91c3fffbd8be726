#include "render/paint_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

// A picture that takes a while and whose every pixel depends on its place and its seed, so
// that a row painted twice, skipped or mixed up between pictures shows.
ImagePtr busy_picture(const std::string& name, int size, std::uint32_t seed) {
    return Image::deferred(name, size, size, [seed](Image& img) {
        img.paint_rows([&](int y) {
            for (int x = 0; x < img.width; ++x) {
                std::uint32_t h = seed ^ static_cast<std::uint32_t>(y * 7919 + x * 104729);
                for (int k = 0; k < 8; ++k) h = h * 1664525u + 1013904223u;
                img.set_pixel(x, y,
                              Vec4((h & 255) / 255.0f, ((h >> 8) & 255) / 255.0f,
                                   ((h >> 16) & 255) / 255.0f, 1.0f));
            }
        });
    });
}

std::vector<ImagePtr> some_pictures() {
    return {busy_picture("a", 300, 1), textures::noise(256, Vec4(0, 0, 0, 1), Vec4(1), 11u, 24.0f),
            busy_picture("b", 17, 2), textures::checker(64, Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1), 4),
            busy_picture("c", 1, 3)};
}

TEST(PaintAheadTest, PicturesPaintedAheadAreThoseThisThreadWouldHavePainted) {
    const auto here = some_pictures();
    const auto ahead = some_pictures();
    {
        PaintAhead painting(ahead);
        painting.wait();
        for (const auto& p : ahead) EXPECT_TRUE(p->drawn()) << p->name << " after wait()";
    }
    for (std::size_t i = 0; i < here.size(); ++i) {
        ASSERT_FALSE(here[i]->drawn());
        EXPECT_EQ(ahead[i]->rgba(), here[i]->rgba()) << here[i]->name;
    }
    // Waiting is also what letting it go does; nothing to paint starts no thread at all.
    const auto later = some_pictures();
    { PaintAhead painting(later); }
    for (const auto& p : later) EXPECT_TRUE(p->drawn()) << p->name << " after the destructor";
    PaintAhead nothing({});
    nothing.wait();
}

class UnpaintedPicturesTest : public EngineTest {};

TEST_F(UnpaintedPicturesTest, TheActiveSceneShowsTheseEachOnceAndNothingElse) {
    const ImagePtr ground = busy_picture("ground", 4, 1), sky = busy_picture("sky", 4, 2),
                   icon = busy_picture("icon", 4, 3), photo = busy_picture("photo", 4, 4),
                   hidden = busy_picture("hidden", 4, 5), off = busy_picture("off", 4, 6),
                   done = busy_picture("done", 4, 7);
    done->ready();
    auto look = [](ImagePtr main) {
        auto m = std::make_shared<Material>();
        m->main_texture = std::move(main);
        return m;
    };
    const MeshPtr box = meshes::box(Vec3(1));
    engine->create_object("Ground").add_component<MeshRenderer>(box, look(ground));
    // A second layer by name, and one picture on two objects.
    auto dome = look(nullptr);
    dome->set_texture("_Texture01", sky);
    engine->create_object("Dome").add_component<MeshRenderer>(box, dome);
    engine->create_object("Again").add_component<MeshRenderer>(box, look(ground));
    engine->create_object("Icon").add_component<UiImage>().sprite = icon;
    engine->create_object("Photo").add_component<RawImage>().texture = photo;
    // Not shown: an inactive object, a disabled renderer; and one painted already.
    auto& away = engine->create_object("Away");
    away.add_component<MeshRenderer>(box, look(hidden));
    away.set_active(false);
    engine->create_object("Off").add_component<MeshRenderer>(box, look(off)).set_enabled(false);
    engine->create_object("Done").add_component<MeshRenderer>(box, look(done));
    engine->create_object("Bare").add_component<MeshRenderer>(box, nullptr);

    std::vector<std::string> names;
    for (const ImagePtr& p : unpainted_pictures(*engine)) names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"ground", "sky", "icon", "photo"}));
}

}  // namespace
}  // namespace ondrivel
