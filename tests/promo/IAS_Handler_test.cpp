/*
 * Checks when a banner widget shows its image and when a tap opens a link. The fixture serves a
 * feed and its images, a manager builds the banner sets from them, and a widget takes the banner
 * named by its one-based bannerID and the backscreen_ad flag. Taps are direct calls to
 * FncBtnPress; the outcome is read from the image's alpha and from the app's list of opened links.
 */
#include "promo/IAS_Handler.h"

#include <gtest/gtest.h>

#include "platform/json.h"
#include "promo/promo_fixture.h"

namespace ondrivel::test {
namespace {

class HandlerTest : public PromoTest {
  protected:
    // Nothing here sets TextureIas: the handler has to find the RawImage added to the same object
    // just before it. Run a frame before reading alpha().
    IAS_Handler& widget(int banner, bool back, const std::string& name = "Banner") {
        GameObject& o = engine->create_object(name);
        o.add_component<RawImage>();
        IAS_Handler& h = o.add_component<IAS_Handler>();
        h.bannerID = banner;
        h.backscreen_ad = back;
        return h;
    }
    float alpha(IAS_Handler& h) { return h.TextureIas->colour.w; }
};

TEST_F(HandlerTest, HiddenUntilReadyThenShowsAndOpensItsLink) {
    serve_feed(
        {entry("21", "p.b", "/b.png"), entry("11", "p.a", "/a.png"), entry("12", "p.c", "/c.png")});
    for (const char* p : {"/a.png", "/b.png", "/c.png"}) serve_image(p);
    // With isAd1 the manager stores screen 1's position, so the reset further down moves on from
    // p.a to p.c. Without it the reset would choose p.a again.
    IAS_Manager& m = make_manager([](IAS_Manager& m) { m.isAd1 = true; });
    IAS_Handler& main1 = widget(1, false, "Main1");
    IAS_Handler& twin = widget(1, false, "Twin");
    IAS_Handler& back3 = widget(3, true);
    IAS_Handler& none = widget(4, true, "Fourth");
    runner.run_frames(1);
    EXPECT_EQ(alpha(main1), 0.0f);
    main1.FncBtnPress();  // not ready: nothing opens
    EXPECT_TRUE(app.opened_urls().empty());

    ASSERT_TRUE(settle(m));
    runner.run_frames(2);
    EXPECT_EQ(alpha(main1), 1.0f);
    EXPECT_EQ(main1.TextureIas->texture, m.GetAdTexture(1, false));
    EXPECT_EQ(twin.TextureIas->texture, main1.TextureIas->texture);
    EXPECT_EQ(alpha(back3), 1.0f);
    EXPECT_EQ(alpha(none), 0.0f);  // no fourth back-screen banner
    main1.FncBtnPress();
    twin.FncBtnPress();
    none.FncBtnPress();
    // Four taps so far and only two links: the early one came before the set was ready, and Fourth
    // has no banner.
    EXPECT_EQ(app.opened_urls(),
              (std::vector<std::string>{m.Main_BannerURLs[0], m.Main_BannerURLs[0]}));
    EXPECT_EQ(warnings_containing("Main1: I am clicked."), 2);  // the early tap is logged too

    // A reset: the old image stays, taps are ignored, then the next candidate arrives.
    const std::string before = m.Main_BannerURLs[0];
    const ImagePtr old_image = main1.TextureIas->texture;
    m.ResetMainBanners();
    main1.FncBtnPress();
    EXPECT_EQ(app.opened_urls().size(), 2u);
    EXPECT_EQ(main1.TextureIas->texture, old_image);
    ASSERT_TRUE(pump_until([&] { return m.Main_IASReady; }));
    runner.run_frames(2);
    ASSERT_NE(m.Main_BannerURLs[0], before);
    EXPECT_EQ(main1.TextureIas->texture, m.GetAdTexture(1, false));
    EXPECT_NE(main1.TextureIas->texture, old_image);
    main1.FncBtnPress();
    EXPECT_EQ(app.opened_urls().back(), m.Main_BannerURLs[0]);
}

TEST_F(HandlerTest, OnlyWebAndStoreLinksAreOpened) {
    // Each link holds an "=", because the manager passes over a link without one, and the set gets
    // ready even for a refused scheme. The refusal is therefore the widget's, at the tap.
    struct Case {
        std::string link;
        bool opened;
    } cases[] = {{"https://example.com/x?id=p.a", true}, {"http://example.com/x?id=p.a", true},
                 {"market://details?id=p.a", true},      {"file:///etc/passwd?id=p.a", false},
                 {"javascript:alert(1)?id=p.a", false},  {"; rm -rf ~ ?id=p.a", false}};
    serve_image("/a.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        Json feed = {
            {"slots", Json::array({{{"slotid", "11"}, {"adurl", c.link}, {"imgurl", "/a.png"}}})}};
        server.set("/ad/1.json", {feed.dump(), "application/json"});
        IAS_Manager& m = make_manager();
        IAS_Handler& h = widget(1, false);
        ASSERT_TRUE(pump_until([&] { return m.Main_IASReady; }));
        // The list of opened links grows across rounds, so each round counts only what its own tap
        // added.
        const std::size_t before = app.opened_urls().size();
        h.FncBtnPress();
        EXPECT_EQ(app.opened_urls().size() - before, c.opened ? 1u : 0u);
        engine->destroy(m.game_object());
        engine->destroy(h.game_object());
        runner.run_frames(1);
    }
}

TEST_F(HandlerTest, NoManagerMeansHiddenAndDeaf) {
    IAS_Handler& h = widget(1, false);
    runner.run_frames(3);
    h.FncBtnPress();
    EXPECT_EQ(alpha(h), 0.0f);
    EXPECT_TRUE(app.opened_urls().empty());
}

}  // namespace
}  // namespace ondrivel::test
