#pragma once
// The user-interface toolkit: canvases, anchored rectangles, images with a fill amount, raw
// images, text labels and buttons, all components on ordinary engine objects, so scenes build
// the UI as objects named after the game's fields and operations and the objects' active
// flags show and hide it.
//
// Ownership: scenes own the UI objects; the UiSystem (ui/ui_system.h: one per engine, installed
// as a service by whoever runs the engine) owns only the font and the per-frame layout. Main
// thread only.
//
// Space: a canvas is laid out in reference units of a 1280x720 screen, y up, origin bottom
// left, scaled to the window by blending the width and height ratios (match 0 = width,
// 1 = height). An element's anchored position is its object's local position (x, y), so
// transform().set_local_position() moves it; its local scale scales it about its pivot.
// Rotation is not used by UI elements. The draw list (platform/render.h) is in window
// pixels, origin top left; touches and hit tests take pixels with origin bottom left.
//
// Clock: layout and pointer handling run once per frame in the late step (before render),
// so a click's effects show from that frame on; the text animation runs on real time.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"

namespace ondrivel {

class UiSystem;

// A rectangle in canvas units (y up).
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 size() const { return max - min; }
    Vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Where an element sits in its parent: anchors and pivot are fractions of the parent's
// rectangle (0,0 bottom left), size_delta is the size beyond the anchors' span (the size when
// both anchors coincide). Objects under a canvas without one fill their parent.
class RectTransform : public Behaviour<RectTransform> {
  public:
    Vec2 anchor_min{0.5f};
    Vec2 anchor_max{0.5f};
    Vec2 pivot{0.5f};
    Vec2 size_delta{100.0f, 100.0f};

    Vec2 anchored_position() const;
    void set_anchored_position(Vec2 p);
    // Both anchors at one point of the parent, a fixed size, the pivot at that same point.
    void place(Vec2 anchor, Vec2 position, Vec2 size);
    // Stretched over the parent, inset by the given margins (units).
    void stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);

    // The last layout (updated every frame while under an active canvas): the rectangle in
    // canvas units after every scale above it, and whether it was laid out at all.
    const UiRect& canvas_rect() const { return canvas_rect_; }
    bool laid_out() const { return laid_out_; }

  private:
    friend class UiSystem;
    UiRect canvas_rect_;
    bool laid_out_ = false;
};

// The root of a UI: every active canvas is laid out and drawn each frame, in increasing
// sort order (and creation order between equals), its objects in hierarchy order.
class Canvas : public Behaviour<Canvas> {
  public:
    Vec2 reference_resolution{1280.0f, 720.0f};
    float match_width_or_height = 0.5f;
    int sort_order = 0;
    // The flight screen's canvas shrinks with the player's HUD scale (the flight panel fills
    // a 16:9 window at 1 already, so it never grows), leaving more of the view free.
    bool hud = false;
    // At least this many units each way (0: no minimum): a box that must show whole draws
    // smaller on a window whose shape would cut it (a 21:9 one is 624 units high).
    Vec2 min_size{0.0f};

    // From the last layout: window pixels per canvas unit, and the canvas size in units.
    float scale_factor() const { return scale_factor_; }
    Vec2 size() const { return size_; }

    void on_enable() override;
    void on_disable() override;

  private:
    friend class UiSystem;
    float scale_factor_ = 1.0f;
    Vec2 size_{1280.0f, 720.0f};
    std::uint64_t order_ = 0;
};

// Something drawn on a canvas. A raycast target takes pointer presses for the nearest button
// or control at or above it and blocks whatever lies under it.
class Graphic : public Component {
  public:
    Vec4 colour{1.0f};
    bool raycast_target = true;
};

enum class UiImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts: Horizontal uses Left or Right, Vertical Bottom or Top, Radial360 any.
enum class FillOrigin { Bottom, Right, Top, Left };

// A panel or picture: a colour, optionally a sprite (tinted by the colour), optionally filled
// to a fraction (gauges, bars).
class UiImage : public Graphic {
  public:
    ImagePtr sprite;
    bool preserve_aspect = false;
    UiImageType type = UiImageType::Simple;
    FillMethod fill_method = FillMethod::Horizontal;
    FillOrigin fill_origin = FillOrigin::Left;
    bool fill_clockwise = true;

    float fill_amount() const { return fill_amount_; }
    // Clamped to 0..1, so a gauge lowered past empty stays at 0.
    void set_fill_amount(float amount);

    std::shared_ptr<Component> clone() const override { return std::make_shared<UiImage>(*this); }

  private:
    float fill_amount_ = 1.0f;
};

// A texture drawn with a tint over a part of it (uv_rect: x, y, width, height, 0..1 of the
// texture, row 0 at the top).
class RawImage : public Graphic {
  public:
    ImagePtr texture;
    Vec4 uv_rect{0.0f, 0.0f, 1.0f, 1.0f};

    std::shared_ptr<Component> clone() const override { return std::make_shared<RawImage>(*this); }
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label in DejaVu Sans. font_size is the em size in canvas units. With best_fit the size
// shrinks (down to min_size) until the text fits its rectangle. Labels do not take pointer
// presses unless raycast_target is set.
class Text : public Graphic {
  public:
    Text() { raycast_target = false; }
    std::string text;  // UTF-8; "\n" breaks lines
    float font_size = 28.0f;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;  // break lines at spaces to fit the width
    bool best_fit = false;
    float min_size = 10.0f;
    float line_spacing = 1.0f;
    bool shadow = false;
    Vec4 shadow_colour{0.0f, 0.0f, 0.0f, 0.6f};
    Vec2 shadow_offset{2.0f, -2.0f};  // canvas units
    // Characters drawn from the start (the typewriter); negative draws all. The layout always
    // uses the whole text, so a reveal never reflows.
    int visible_characters = -1;

    std::shared_ptr<Component> clone() const override { return std::make_shared<Text>(*this); }
};

// What a pointer handler hears. Positions are canvas units of the handler's canvas.
struct PointerEvent {
    int touch_id = 0;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    bool inside = false;    // the pointer is over the handler's own rectangle
    bool canceled = false;  // (up only) the system took the touch away
};

// Implemented by components that take presses (buttons, on-screen controls). A press that
// begins over a handler's object is captured by that object until released, wherever it
// moves, and every handler on the object hears it.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void pointer_down(const PointerEvent& /*e*/) {}
    virtual void pointer_drag(const PointerEvent& /*e*/) {}
    virtual void pointer_up(const PointerEvent& /*e*/) {}
    // Flight controls keep the arrow keys and the pad's A for themselves while shown: focus
    // navigation and keyboard clicks pause while one is on screen.
    virtual bool claims_navigation_keys() const { return false; }
};

// A clickable control: tints its target graphic (its own UiImage unless set) by state and
// calls on_click when clicked by mouse, touch, or the keyboard or pad with focus.
class Button : public Behaviour<Button>, public PointerHandler {
  public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    // With the UI theme's tint for each state (ui/theme.h).
    Button();

    std::function<void()> on_click;
    bool interactable = true;
    // Multiplied into the target's colour; above 1 brightens.
    Vec4 normal_colour;
    Vec4 highlighted_colour;
    Vec4 pressed_colour;
    Vec4 disabled_colour;
    Ref<Graphic> target_graphic;
    AudioClipPtr click_sound;  // played through the Audio service, when one is installed
    float click_volume = 1.0f;

    // Clicks now, as a release over it would: sound, then on_click. Does nothing when not
    // interactable, disabled or inactive. Returns whether it clicked.
    bool click();
    State state() const;
    bool focused() const { return focused_; }
    // The text of the first label at or under it (empty when none).
    std::string label() const;
    Vec4 tint() const;

    void pointer_down(const PointerEvent& e) override;
    void pointer_drag(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e) override;
    void on_disable() override;
    void visit_refs(RefVisitor& v) override { v(target_graphic); }

  private:
    friend class UiSystem;
    bool pressed_ = false;
    bool hovered_ = false;
    bool focused_ = false;
};

// Builders for scenes and tests: each makes a named object with the parts it needs.
namespace ui {
// A canvas object covering the window, sorted by `sort_order`.
GameObject& canvas(Engine& engine, const std::string& name, int sort_order = 0);
// An object with a rectangle placed at `anchor` of the parent (fractions), `position` from
// there (units), of `size`.
GameObject& element(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                    Vec2 size);
// A panel: an element stretched over its parent with a colour.
GameObject& panel(GameObject& parent, const std::string& name, Vec4 colour);
GameObject& image(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                  Vec2 size, Vec4 colour);
GameObject& label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor,
                  Vec2 position, Vec2 size, float font_size = 28.0f, Vec4 colour = Vec4(1.0f));
// A button with a background image of `colour` and a centred label child named "Text"; without
// a colour, on the UI theme's button face.
GameObject& button(GameObject& parent, const std::string& name, const std::string& text,
                   Vec2 anchor, Vec2 position, Vec2 size, std::function<void()> on_click,
                   Vec4 colour);
GameObject& button(GameObject& parent, const std::string& name, const std::string& text,
                   Vec2 anchor, Vec2 position, Vec2 size, std::function<void()> on_click);
}  // namespace ui

}  // namespace ondrivel
