#pragma once
// The engine side of the UI toolkit of platform/ui.h: lays out every active canvas, routes
// touches and the mouse to buttons and controls, moves keyboard and pad focus, and fills the
// draw list. Owned by whoever runs the engine (the game runtime, the desktop session, tests);
// main thread only; its frame runs in the late step, before render.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "ui/theme.h"

namespace ondrivel {

class Font;

// What UiSystem::click found.
struct UiClickResult {
    bool clicked = false;
    std::string problem;  // why not, in words fit for a script's failure line
};

// Lays out every active canvas, routes touches and the mouse to buttons and controls, moves
// keyboard and pad focus, and fills the draw list. Installs itself as the engine's UiSystem
// service (and a persistent object "UiSystem" whose late step drives it); remove it before
// the engine goes.
class UiSystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The window size in pixels (headless: 1280x720 unless told otherwise).
    void set_screen_size(Vec2 pixels);
    Vec2 screen_size() const { return screen_; }
    // Looks for DejaVu Sans (regular and bold) unless given paths: through fontconfig, else in
    // the bundled font folder, else fontconfig's sans-serif. False and one log line when no
    // font could be read (labels then draw nothing, layout still works).
    bool load_font(const std::string& regular = "", const std::string& bold = "");
    // The folder with the game's own copy of DejaVu Sans (assets/fonts).
    void set_bundled_font_dir(std::filesystem::path dir) { bundled_font_dir_ = std::move(dir); }
    Font* font();

    // One frame: layout, pointer presses, hover, focus navigation and keyboard clicks.
    void update();
    // Lays out for the current screen size and appends every visible element to `list`.
    void build_draw_list(UiDrawList& list);

    // The button that a press at `pixel` (origin bottom left) would go to; null when none, or
    // when something that takes presses covers it.
    Button* hit_test(Vec2 pixel);
    // The topmost raycast target's object under `pixel`; null when none.
    GameObject* raycast(Vec2 pixel);
    // Clicks the first visible, active, interactable button whose object is named `name`, or
    // else whose label reads `name`. Like a player, it cannot press a button that something
    // else covers (a loading screen, a dialog): that is a problem, not a click.
    UiClickResult click(const std::string& name);
    // Buttons on screen now, in hierarchy order.
    std::vector<Button*> visible_buttons();
    // Those of them a press could reach now: interactable and not covered.
    std::vector<Button*> pressable_buttons();

    // The button the keyboard and pad act on; drawn with a ring around it. Null until a
    // navigation key is pressed, and again once it is hidden.
    Button* focused() const { return focus_.get(); }
    void set_focus(Button* button);
    Vec4 focus_ring_colour = theme::kHighlight;

    // The player's HUD scale (0.5..1), for canvases marked `hud`.
    void set_hud_scale(float scale);
    float hud_scale() const { return hud_scale_; }

    // Called by canvases as they show and hide.
    void add_canvas(Canvas& canvas);
    void remove_canvas(Canvas& canvas);

    // Forgets the last layout, so that the next is worked out from scratch (what the kept
    // one is checked against).
    void invalidate_layout();

    struct Element;
    struct Placement;

  private:
    void layout();
    bool needs_gathering() const;
    void gather();
    void gather_tree(GameObject& object, int parent, int canvas_index);
    void place();
    int topmost_at(Vec2 canvas_pixel_bottom_left) const;
    // The object whose handlers take a press on that element (it or one above it).
    GameObject* handler_for(int element) const;
    void handle_pointers();
    void handle_hover();
    void handle_focus_keys();
    void paint(UiDrawList& list);

    Engine& engine_;
    Vec2 screen_{1280.0f, 720.0f};
    float hud_scale_ = 1.0f;
    std::unique_ptr<Font> font_;
    bool font_tried_ = false;
    std::filesystem::path bundled_font_dir_;
    struct TextCache;
    std::unique_ptr<TextCache> text_cache_;
    std::vector<Ref<Canvas>> canvases_;
    std::uint64_t next_canvas_order_ = 1;
    std::vector<Element> elements_;
    std::vector<Ref<Canvas>> laid_canvases_;
    std::uint64_t gathered_stamp_ = 0;  // the engine's hierarchy stamp when last gathered
    std::vector<std::pair<const Canvas*, int>> gathered_orders_;  // each canvas's sort order then
    std::vector<Vec2> gathered_sizes_;  // each laid canvas's size at its last placing
    bool navigation_claimed_ = false;
    bool relayout_ = false;
    Ref<Button> focus_;
    struct Capture {
        int touch_id;
        Ref<GameObject> handler;
        int canvas_index;
    };
    std::vector<Capture> captures_;
    Ref<GameObject> driver_;
};

}  // namespace ondrivel
