/*
 * Flattens the active canvases into one list of elements in drawing order, places them in canvas
 * units, and uses that list both to paint and to find what lies under a pointer. Painting walks it
 * forwards and hit testing backwards, so the graphic drawn last is the one pressed. The list is
 * rebuilt only when the hierarchy or the canvases change, while placing runs on each layout and
 * redoes only what moved. A frame's update lays out, routes touches, then sets hover, then handles
 * the focus keys. Queries such as a click by name lay out first, so they don't depend on that
 * update having run.
 */
#include "ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "platform/actions.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "ui/fill_geometry.h"
#include "ui/font.h"
#include "ui/font_lookup.h"
#include "ui/text_layout.h"
#include "ui/ui_driver.h"

namespace ondrivel {

// Kept flat so the per-frame check is one pass over twelve floats: anchor_min, anchor_max,
// pivot, size_delta, then the local position's and local scale's x and y.
struct UiSystem::Placement {
    // The array built in read_placement() must keep this length and order, since the two are
    // compared and copied as raw bytes.
    static constexpr int kFloats = 12;
    // If a fresh element's settings equal these defaults, read_placement() reports no change, but
    // `v` already holds the right values and `placed` being false still gets the element placed.
    float v[kFloats] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    Vec2 anchor_min() const { return Vec2(v[0], v[1]); }
    Vec2 anchor_max() const { return Vec2(v[2], v[3]); }
    Vec2 pivot() const { return Vec2(v[4], v[5]); }
    Vec2 size_delta() const { return Vec2(v[6], v[7]); }
    Vec2 position() const { return Vec2(v[8], v[9]); }
    Vec2 scale() const { return Vec2(v[10], v[11]); }
};

// One object in the flat list, with the parts that drawing and input need looked up once. The
// pointers are raw and hold only until the hierarchy changes, so code that walks the elements
// calls layout() first, which gathers them afresh when the stamp has moved.
struct UiSystem::Element {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    Component* handler = nullptr;               // the PointerHandler on this object, if any
    PointerHandler* pointer_handler = nullptr;  // the same, as one
    Button* button = nullptr;
    RectTransform* rect_transform = nullptr;
    const Transform* transform = nullptr;  // the object's, read with the rectangle's settings
    // Index into `laid_canvases_` and `gathered_sizes_`.
    int canvas = 0;
    // An index into `elements_`, lower than the element's own because parents are added before
    // their children; place() relies on that to find the parent finished.
    int parent = -1;    // the element it lies in; -1 for a canvas object
    // With origin (100, 50) and scale 2, the local point (10, 0) lies at (120, 50) on the canvas.
    Vec2 origin{0.0f};  // the element's local frame: canvas = origin + scale * local
    Vec2 scale{1.0f};
    UiRect local;         // its rectangle in its local frame
    UiRect rect;          // and in canvas units
    Placement placement;  // what it was last placed from
    bool placed = false;
    // Children read this later in the same pass, which is how a move spreads down the tree.
    bool moved = false;  // placed again by the last layout
};

// The last layout of each label, reused while nothing that shapes it changed (best fit lays
// a label out many times over).
struct UiSystem::TextCache {
    // The label settings a layout was made from, beside the layout itself. A further setting that
    // shapes the layout has to be added here, in same() and in the initialiser in get(), or a
    // stale layout is reused. Colour, shadow and the visible character count are left out because
    // they are applied while painting.
    struct Entry {
        std::string text;
        float font_size, min_size, line_spacing;
        bool bold, wrap, best_fit;
        TextAnchor alignment;
        Vec2 box;
        TextLayout layout;
        bool same(const Text& t, Vec2 b) const {
            return text == t.text && font_size == t.font_size && min_size == t.min_size &&
                   line_spacing == t.line_spacing && bold == t.bold && wrap == t.wrap &&
                   best_fit == t.best_fit && alignment == t.alignment && box == b;
        }
    };
    std::unordered_map<const Text*, Entry> entries;

    // Use the returned layout before the next call: that call may clear the map or replace the
    // entry.
    const TextLayout& get(const Font& font, const Text& t, Vec2 box) {
        // A label that went away may leave its address to a new one: the inputs decide.
        auto it = entries.find(&t);
        if (it != entries.end() && it->second.same(t, box)) return it->second.layout;
        // Entries of labels that went away are not removed one by one. Once there are more than
        // 4096 the whole map is emptied, and the labels still in use are laid out again as they
        // are painted.
        if (entries.size() > 4096) entries.clear();
        Entry e{t.text,     t.font_size, t.min_size, t.line_spacing,           t.bold, t.wrap,
                t.best_fit, t.alignment, box,        layout_text(font, t, box)};
        return (entries[&t] = std::move(e)).layout;
    }
};

namespace {

// A negative scale swaps the corners, so they are sorted again: local 0 to 10 at origin 5 with
// scale -1 gives 5 and -5, stored as -5 to 5.
UiRect frame_rect(Vec2 origin, Vec2 scale, const UiRect& local) {
    const Vec2 a = origin + scale * local.min, b = origin + scale * local.max;
    return UiRect{glm::min(a, b), glm::max(a, b)};
}

// Gives window pixels per canvas unit. The width and height ratios are blended as logarithms, so
// doubling one and halving the other cancel out at a match of 0.5. A 2000 by 500 window on a 1000
// by 500 reference has ratios 2 and 1, which blend to about 1.41 there.
float canvas_scale(const Canvas& c, Vec2 screen) {
    const Vec2 ref = glm::max(c.reference_resolution, Vec2(1.0f));
    const float m = std::clamp(c.match_width_or_height, 0.0f, 1.0f);
    const float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    float scale = std::exp2(lw + (lh - lw) * m);
    // A smaller scale fits more units into the window, so this keeps at least `min_size` units
    // visible: 800 pixels with a minimum of 1000 units caps the scale at 0.8. Zero or less sets no
    // minimum on that axis.
    if (c.min_size.x > 0.0f) scale = std::min(scale, screen.x / c.min_size.x);
    if (c.min_size.y > 0.0f) scale = std::min(scale, screen.y / c.min_size.y);
    return scale;
}

// Appends triangles in window pixels, starting a new batch whenever the texture changes.
class Painter {
  public:
    Painter(UiDrawList& list, float screen_height) : list_(list), h_(screen_height) {}
    // Has to be set before anything of a canvas is painted, as px() converts with the last scale
    // given.
    void set_canvas(float scale) { s_ = scale; }
    // Canvas y runs up from the bottom and the output runs down from the top: at height 600 and
    // scale 2, (10, 20) becomes (20, 560).
    Vec2 px(Vec2 canvas) const { return Vec2(canvas.x * s_, h_ - canvas.y * s_); }
    void triangle(const ImagePtr& tex, bool alpha, const UiVertex& a, const UiVertex& b,
                  const UiVertex& c) {
        auto& v = batch(tex, alpha).vertices;
        v.push_back(a);
        v.push_back(b);
        v.push_back(c);
    }
    // Corners in canvas units (bottom left, top right) with uv (top left, bottom right).
    void quad(const ImagePtr& tex, bool alpha, Vec2 min, Vec2 max, Vec2 uv_tl, Vec2 uv_br,
              Vec4 colour) {
        // Texture v runs downwards, so the two bottom corners take their v from `uv_br`.
        const UiVertex bl{px(min), Vec2(uv_tl.x, uv_br.y), colour};
        const UiVertex br{px(Vec2(max.x, min.y)), uv_br, colour};
        const UiVertex tr{px(max), Vec2(uv_br.x, uv_tl.y), colour};
        const UiVertex tl{px(Vec2(min.x, max.y)), uv_tl, colour};
        triangle(tex, alpha, bl, br, tr);
        triangle(tex, alpha, bl, tr, tl);
    }

  private:
    // Only the last batch may be extended, because batches keep the drawing order: textures A, B,
    // A make three batches, not two.
    UiBatch& batch(const ImagePtr& tex, bool alpha) {
        if (list_.batches.empty() || list_.batches.back().texture != tex ||
            list_.batches.back().alpha_texture != alpha) {
            list_.batches.push_back(UiBatch{tex, alpha, {}});
        }
        return list_.batches.back();
    }
    UiDrawList& list_;
    float h_;
    float s_ = 1.0f;
};

void paint_image(Painter& p, const UiImage& img, const UiRect& rect, Vec4 colour) {
    UiRect r = rect;
    if (img.sprite && img.preserve_aspect && img.sprite->width > 0 && img.sprite->height > 0) {
        const float aspect = static_cast<float>(img.sprite->width) / img.sprite->height;
        Vec2 size = r.size();
        // Shrinks the side that is too long and keeps the image centred: a square sprite in a 200
        // by 100 rectangle is drawn 100 by 100 in the middle. The floor on the height avoids a
        // division by zero.
        if (size.x / std::max(size.y, 1e-6f) > aspect)
            size.x = size.y * aspect;
        else
            size.y = size.x / aspect;
        const Vec2 c = r.centre();
        r = UiRect{c - size * 0.5f, c + size * 0.5f};
    }
    if (img.type == UiImageType::Simple) {
        p.quad(img.sprite, false, r.min, r.max, Vec2(0.0f), Vec2(1.0f), colour);
        return;
    }
    // The triangles come in unit coordinates that serve for both position and texture, so a partly
    // filled image is cut off rather than squeezed. The point (0.5, 1) lies at the middle of the
    // top edge and reads the texture at (0.5, 0).
    const auto tris =
        fill_triangles(img.fill_method, img.fill_origin, img.fill_clockwise, img.fill_amount());
    const Vec2 size = r.size();
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        UiVertex v[3];
        for (int k = 0; k < 3; ++k) {
            const Vec2 u = tris[i + k];
            v[k] = UiVertex{p.px(r.min + u * size), Vec2(u.x, 1.0f - u.y), colour};
        }
        p.triangle(img.sprite, false, v[0], v[1], v[2]);
    }
}

void paint_raw(Painter& p, const RawImage& raw, const UiRect& rect, Vec4 colour) {
    const Vec4 uv = raw.uv_rect;
    // `uv_rect` holds the top left corner in x and y and the extent in z and w.
    p.quad(raw.texture, false, rect.min, rect.max, Vec2(uv.x, uv.y), Vec2(uv.x + uv.z, uv.y + uv.w),
           colour);
}

void paint_text(Painter& p, Font& font, const TextLayout& lay, const Text& text,
                const UiSystem::Element& e, float canvas_s, Vec4 colour) {
    // Glyphs are baked at a whole pixel size and `k` scales them back to the exact one: size 15 at
    // canvas scale 1.5 is 22.5 pixels, baked at 23 and drawn with k = 15/23.
    const int pixels = std::max(1, static_cast<int>(std::lround(lay.size * canvas_s)));
    const float k = lay.size / static_cast<float>(pixels);  // units per baked pixel
    // Only labels at their natural size (not popping in or scaled) line up with the pixels.
    const bool snap = e.scale == Vec2(1.0f);
    auto emit = [&](Vec2 shift, Vec4 c) {
        for (const auto& g : lay.glyphs) {
            // The layout covers the whole text, so raising the count reveals characters without
            // shifting those already shown. A negative count shows them all.
            if (text.visible_characters >= 0 && g.index >= text.visible_characters) continue;
            // Baking a new glyph can change the atlas in the middle of a paint; build_draw_list()
            // checks for that afterwards and paints again.
            const Font::Baked* b = font.bake(g.cp, pixels, text.bold);
            if (!b) continue;
            // Baked offsets and sizes count downwards in pixels, hence the flipped y on the way to
            // local units.
            const Vec2 tl_local = e.local.min + g.pen + shift + Vec2(b->offset.x, -b->offset.y) * k;
            const Vec2 br_local = tl_local + Vec2(b->size.x, -b->size.y) * k;
            Vec2 tl = e.origin + e.scale * tl_local, br = e.origin + e.scale * br_local;
            if (snap) {
                // On whole pixels, so glyphs baked at the drawn size map texel to pixel.
                const Vec2 shift = (glm::round(tl * canvas_s) - tl * canvas_s) / canvas_s;
                // Both corners move by the same amount, so the glyph keeps its size: a left edge
                // at 10.3 with canvas scale 1.5 is pixel 15.45, which rounds to 15 and moves the
                // edge to 10.
                tl += shift;
                br += shift;
            }
            p.quad(font.atlas(), true, Vec2(tl.x, br.y), Vec2(br.x, tl.y), b->uv_min, b->uv_max, c);
        }
    };
    // Emitted first so that the text covers it. Its alpha is multiplied by the label's, so the
    // shadow fades along with the text.
    if (text.shadow) {
        Vec4 sc = text.shadow_colour;
        sc.w *= colour.w;
        emit(text.shadow_offset, sc);
    }
    emit(Vec2(0.0f), colour);
}

}  // namespace

// Registers the system as a service and creates the object whose UiDriver calls update() each
// frame; it is kept across loads so that a scene change does not stop the UI. Canvases enabled
// before the system existed are picked up here.
UiSystem::UiSystem(Engine& engine) : engine_(engine), text_cache_(std::make_unique<TextCache>()) {
    engine_.set_service<UiSystem>(this);
    auto& driver = engine_.create_object("UiSystem");
    driver.add_component<UiDriver>();
    engine_.keep_across_loads(driver);
    driver_ = Ref<GameObject>(driver);
    engine_.visit_active([this](GameObject& o) {
        for (auto* c : o.get_components<Canvas>())
            if (c->enabled()) add_canvas(*c);
    });
}

UiSystem::~UiSystem() {
    // Another system may have registered itself since; its registration is left alone.
    if (engine_.service<UiSystem>() == this) engine_.set_service<UiSystem>(nullptr);
    if (auto* d = driver_.get()) engine_.destroy(*d);
}

void UiSystem::set_screen_size(Vec2 pixels) {
    // At least one pixel each way, since the canvas scale takes logarithms of the size and later
    // divides by the result.
    screen_ = glm::max(pixels, Vec2(1.0f));
}

// With a path given, only that font is tried; with none, the candidates are tried in order until
// one loads. A failure leaves the current font in place and returns false.
bool UiSystem::load_font(const std::string& regular, const std::string& bold) {
    // Set before the attempt, so that after a failure font() does not try the files again on each
    // paint.
    font_tried_ = true;
    auto font = std::make_unique<Font>();
    std::string error;
    if (!regular.empty()) {
        if (font->load(regular, bold, error)) {
            font_ = std::move(font);
            return true;
        }
        engine_.log().warn("ui: " + error + "; labels are not drawn");
        return false;
    }
    for (const FontFiles& f : font_candidates(bundled_font_dir_)) {
        if (!font->load(f.regular, f.bold, error)) continue;
        if (f.source != "fontconfig")
            engine_.log().info("ui: " + std::string(theme::kFace.family) +
                               " not found through fontconfig; using " + f.regular + " (" +
                               f.source + ")");
        font_ = std::move(font);
        return true;
    }
    engine_.log().warn("ui: " + std::string(theme::kFace.family) +
                       " not found (install fonts-dejavu-core); labels are not drawn");
    return false;
}

Font* UiSystem::font() {
    if (!font_ && !font_tried_) load_font();
    return font_.get();
}

// Adding a canvas twice changes nothing, not even its place among equals. One that was removed and
// added again gets a new order number, so it is drawn over others with the same sort order.
void UiSystem::add_canvas(Canvas& canvas) {
    Ref<Canvas> ref(canvas);
    if (!ref) return;
    for (auto& c : canvases_)
        if (c == ref) return;
    canvas.order_ = next_canvas_order_++;
    canvases_.push_back(ref);
}

void UiSystem::remove_canvas(Canvas& canvas) {
    // References to canvases that no longer exist are dropped in the same sweep.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; }),
                    canvases_.end());
}

// ---- layout ------------------------------------------------------------------------------

void UiSystem::layout() {
    if (needs_gathering()) gather();
    place();
}

void UiSystem::invalidate_layout() {
    // needs_gathering() only tests whether the stamps differ, so this forces a gather as long as
    // the engine's stamp is not 0.
    gathered_stamp_ = 0;
}

bool UiSystem::needs_gathering() const {
    if (gathered_stamp_ != engine_.hierarchy_stamp()) return true;
    if (gathered_orders_.size() != canvases_.size()) return true;
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        const Canvas* c = canvases_[i].get();
        // A destroyed canvas reads as null and no longer matches the pointer recorded for it,
        // which also forces a gather.
        if (c != gathered_orders_[i].first || (c && c->sort_order != gathered_orders_[i].second))
            return true;
    }
    return false;
}

// Which objects are laid out, in drawing order, with their parts: redone only when objects
// or components came, went, showed or hid (the engine's hierarchy stamp), or a canvas came,
// went or changed its sort order.
void UiSystem::gather() {
    elements_.clear();
    laid_canvases_.clear();
    gathered_sizes_.clear();
    std::vector<Canvas*> order;
    for (auto& c : canvases_) {
        Canvas* canvas = c.get();
        if (!canvas || !canvas->is_active_and_enabled()) continue;
        // A canvas inside another is laid out as part of the outer one.
        bool nested = false;
        // Looks through all ancestors, not just the parent. A canvas under a disabled one still
        // counts as a root of its own.
        for (GameObject* p = canvas->game_object().parent(); p && !nested; p = p->parent())
            if (auto* outer = p->get_component<Canvas>(); outer && outer->enabled()) nested = true;
        if (!nested) order.push_back(canvas);
    }
    // Lower sort orders come first and so are painted underneath; equal ones keep the order in
    // which the canvases were added.
    std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
        return a->sort_order != b->sort_order ? a->sort_order < b->sort_order
                                              : a->order_ < b->order_;
    });
    for (Canvas* canvas : order) {
        const int index = static_cast<int>(laid_canvases_.size());
        laid_canvases_.push_back(Ref<Canvas>(*canvas));
        gathered_sizes_.push_back(Vec2(-1.0f));  // never a canvas size: placed at once
        GameObject& root = canvas->game_object();
        // The canvas object itself: a background graphic on it covers the window.
        Element e;
        e.object = &root;
        e.canvas = index;
        e.rect_transform = root.get_component<RectTransform>();
        // Only the graphic is looked up here. A press handler on the canvas object is still found,
        // because handler_for() checks the objects on its way up rather than the elements.
        for (auto& c : root.components()) {
            if (!e.graphic)
                if (auto* g = c->as<Graphic>(); g && g->enabled()) e.graphic = g;
        }
        const int at = static_cast<int>(elements_.size());
        // Children get the index, not a pointer, because the vector may move its elements as it
        // grows.
        elements_.push_back(e);
        for (auto& child : root.children()) gather_tree(*child, at, index);
    }
    gathered_stamp_ = engine_.hierarchy_stamp();
    gathered_orders_.clear();
    // Records every registered canvas, including those skipped above, because needs_gathering()
    // compares the two lists index by index.
    for (auto& c : canvases_) gathered_orders_.emplace_back(c.get(), c ? c->sort_order : 0);
    for (auto& e : elements_) e.placed = false;
}

void UiSystem::gather_tree(GameObject& object, int parent, int canvas_index) {
    // An inactive object drops its whole subtree. The walk reaches children only through active
    // parents, so the object's own flag is enough.
    if (!object.active_self()) return;
    Element e;
    e.object = &object;
    e.canvas = canvas_index;
    e.parent = parent;
    e.rect_transform = object.get_component<RectTransform>();
    e.transform = &object.transform();
    // The first enabled component of each kind wins. One component may fill several of these
    // roles, as a Button does when it is also the pointer handler.
    for (auto& c : object.components()) {
        Component* comp = c.get();
        if (!comp->enabled()) continue;
        if (!e.graphic)
            if (auto* g = comp->as<Graphic>()) e.graphic = g;
        if (!e.handler)
            if (auto* h = comp->as<PointerHandler>()) {
                e.handler = comp;
                e.pointer_handler = h;
            }
        if (!e.button) e.button = comp->as<Button>();
    }
    const int at = static_cast<int>(elements_.size());
    // Added before its children, so a parent is drawn under them and a later sibling over an
    // earlier one with all its descendants.
    elements_.push_back(e);
    for (auto& child : object.children()) gather_tree(*child, at, canvas_index);
}

namespace {
// Reads the element's settings into `to`; true when any differs from what was there. Compared
// bit for bit: a change of zero's sign places it again (as a fresh layout would), an unchanged
// NaN does not (placing it again would give the same bits).
bool read_placement(const RectTransform& rt, const Transform& t, UiSystem::Placement& to) {
    const Vec3& p = t.local_position();
    const Vec3& s = t.local_scale();
    // The order must match the accessors of Placement.
    const float now[UiSystem::Placement::kFloats] = {rt.anchor_min.x,
                                                     rt.anchor_min.y,
                                                     rt.anchor_max.x,
                                                     rt.anchor_max.y,
                                                     rt.pivot.x,
                                                     rt.pivot.y,
                                                     rt.size_delta.x,
                                                     rt.size_delta.y,
                                                     p.x,
                                                     p.y,
                                                     s.x,
                                                     s.y};
    if (std::memcmp(now, to.v, sizeof now) == 0) return false;
    std::memcpy(to.v, now, sizeof now);
    return true;
}
}  // namespace

// Where everything gathered sits. Each element is placed again only when its own rectangle's
// settings, its position or scale, or the place of the element it is in changed (or the
// canvas size), so a still screen costs a comparison per element.
void UiSystem::place() {
    navigation_claimed_ = false;
    for (std::size_t i = 0; i < laid_canvases_.size(); ++i) {
        Canvas* canvas = laid_canvases_[i].get();
        if (!canvas) continue;
        // The canvas is measured in units of this scale, so a smaller one gives a larger canvas:
        // 1920 pixels at 1.5 are 1280 units, and with a HUD scale of 0.5 they are 2560. Anchored
        // HUD parts thus shrink but stay at their edges.
        canvas->scale_factor_ = canvas_scale(*canvas, screen_) * (canvas->hud ? hud_scale_ : 1.0f);
        canvas->size_ = screen_ / canvas->scale_factor_;
    }
    // One forward pass is enough, since each parent stands before its children and is already
    // final when they read it.
    for (auto& e : elements_) {
        // Asked before any of the early exits below, because the flag is cleared on each layout
        // and must also count elements that did not move.
        if (e.pointer_handler && e.pointer_handler->claims_navigation_keys())
            navigation_claimed_ = true;
        RectTransform* rt = e.rect_transform;
        if (e.parent < 0) {
            const Canvas* canvas = laid_canvases_[e.canvas].get();
            // A canvas that has gone keeps its last size, so its elements count as unmoved.
            const Vec2 size = canvas ? canvas->size_ : gathered_sizes_[e.canvas];
            e.moved = !e.placed || size != gathered_sizes_[e.canvas];
            if (!e.moved) continue;
            gathered_sizes_[e.canvas] = size;
            // A canvas element keeps the default origin 0 and scale 1, so its local frame is the
            // canvas itself.
            e.local = e.rect = UiRect{Vec2(0.0f), size};
            if (rt) {
                rt->canvas_rect_ = e.rect;
                rt->laid_out_ = true;
            }
            e.placed = true;
            continue;
        }
        const Element& parent = elements_[e.parent];
        e.moved = !e.placed || parent.moved;
        // Runs even if the parent's move has already decided the matter: the call also copies the
        // settings into `placement`, which the code below reads.
        if (rt && read_placement(*rt, *e.transform, e.placement)) e.moved = true;
        if (!e.moved) continue;
        const UiRect& parent_rect = parent.local;
        if (rt) {
            // Anchors are shares of the parent's rectangle, and `size_delta` is added to the span
            // between them. In a parent from 0 to 200, anchors 0 and 1 with a delta of -20, pivot
            // 0.5 and position 0 give size 180 with the pivot at 100, so the element runs from 10
            // to 190.
            const Placement& p = e.placement;
            const Vec2 psize = parent_rect.size();
            const Vec2 amin = parent_rect.min + p.anchor_min() * psize;
            const Vec2 amax = parent_rect.min + p.anchor_max() * psize;
            const Vec2 size = (amax - amin) + p.size_delta();
            const Vec2 pivot_at = amin + (amax - amin) * p.pivot() + p.position();
            e.origin = parent.origin + parent.scale * pivot_at;
            e.scale = parent.scale * p.scale();
            // Zero lies at the pivot, so scaling an element grows or shrinks it about that point.
            e.local = UiRect{-size * p.pivot(), size * (Vec2(1.0f) - p.pivot())};
        } else {
            // Without a RectTransform the object takes over its parent's frame and rectangle, so
            // its children are laid out as if they lay directly in the parent.
            e.origin = parent.origin;
            e.scale = parent.scale;
            e.local = parent_rect;
        }
        e.rect = frame_rect(e.origin, e.scale, e.local);
        if (rt) {
            // Handed back to the component for code outside the layout, such as TouchStick, which
            // measures a finger's distance from the centre of this rectangle.
            rt->canvas_rect_ = e.rect;
            rt->laid_out_ = true;
        }
        e.placed = true;
    }
}

// Returns the index of the last drawn raycast target under the pixel, or -1. Opacity is not looked
// at, so controls that TouchControlsFade has faded out still catch a touch.
int UiSystem::topmost_at(Vec2 pixel) const {
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const Element& e = elements_[i];
        if (!e.graphic || !e.graphic->raycast_target) continue;
        const Canvas* canvas = laid_canvases_[e.canvas].get();
        if (!canvas) continue;
        // Each canvas has its own scale, so the pixel is converted per element. Pixels here have y
        // up, unlike those Painter writes.
        if (e.rect.contains(pixel / canvas->scale_factor())) return i;
    }
    return -1;
}

namespace {

bool takes_presses(const GameObject& o) {
    for (auto& c : o.components())
        if (c->as<PointerHandler>() && c->is_active_and_enabled()) return true;
    return false;
}

// Accepts null so that the result of handler_for() can be passed straight in.
Button* shown_button(GameObject* o) {
    if (!o) return nullptr;
    auto* b = o->get_component<Button>();
    return b && b->is_active_and_enabled() ? b : nullptr;
}

}  // namespace

// Climbs from the hit object to the nearest one that takes presses, so a press on a caption
// reaches its button. The canvas object is the last one tried; handlers on objects above it do not
// get the press. An index of -1 gives null.
GameObject* UiSystem::handler_for(int index) const {
    if (index < 0) return nullptr;
    const Element& e = elements_[index];
    const Canvas* canvas = laid_canvases_[e.canvas].get();
    const GameObject* stop = canvas ? canvas->game_object().parent() : nullptr;
    for (GameObject* o = e.object; o && o != stop; o = o->parent())
        if (takes_presses(*o)) return o;
    return nullptr;
}

Button* UiSystem::hit_test(Vec2 pixel) {
    layout();
    return shown_button(handler_for(topmost_at(pixel)));
}

// Returns the object of the topmost graphic itself, where hit_test() goes on to the button that
// would take the press.
GameObject* UiSystem::raycast(Vec2 pixel) {
    layout();
    const int i = topmost_at(pixel);
    return i < 0 ? nullptr : elements_[i].object;
}

std::vector<Button*> UiSystem::visible_buttons() {
    layout();
    std::vector<Button*> out;
    for (auto& e : elements_)
        if (e.button && e.button->is_active_and_enabled()) out.push_back(e.button);
    return out;
}

std::vector<Button*> UiSystem::pressable_buttons() {
    layout();
    std::vector<Button*> out;
    for (auto& e : elements_) {
        if (!e.button || !e.button->interactable || !e.button->is_active_and_enabled()) continue;
        const Canvas* c = laid_canvases_[e.canvas].get();
        // The centre stands for the whole button: a dialog that overlaps only its edge leaves it
        // pressable, while one over its centre does not. A child with its own handler at that
        // point counts as cover too.
        if (handler_for(topmost_at(e.rect.centre() * (c ? c->scale_factor() : 1.0f))) == e.object)
            out.push_back(e.button);
    }
    return out;
}

// ---- input -------------------------------------------------------------------------------

void UiSystem::update() {
    layout();
    handle_pointers();
    handle_hover();
    handle_focus_keys();
}

namespace {
const UiRect* rect_of(const GameObject& o) {
    // The rectangle means something only once a layout has written it.
    auto* rt = o.get_component<RectTransform>();
    return rt && rt->laid_out() ? &rt->canvas_rect() : nullptr;
}
}  // namespace

// Routes touches in three stages: captures that can't go on are cancelled, each touch is turned
// into an event for the object that captured it, and only then do handlers run. A capture lasts
// from the touch's start to its end, and one object can hold several.
void UiSystem::handle_pointers() {
    const Input& in = engine_.input();
    struct Pending {
        // A reference rather than a pointer, because a handler run earlier in the list may destroy
        // this object.
        Ref<GameObject> handler;
        PointerEvent event;
        int kind;  // 0 down, 1 drag, 2 up
    };
    std::vector<Pending> pending;
    auto to_canvas = [&](int canvas, Vec2 pixel) {
        // A capture can outlive the layout it was made in, so its canvas index may now be past the
        // end or name a canvas that is gone. The pixel is then used as it is, at scale 1.
        const Canvas* c = canvas < static_cast<int>(laid_canvases_.size())
                              ? laid_canvases_[canvas].get()
                              : nullptr;
        return pixel / (c ? c->scale_factor() : 1.0f);
    };

    // Captures whose touch vanished or whose handler went away end as cancelled.
    for (auto it = captures_.begin(); it != captures_.end();) {
        const bool touch_alive = std::any_of(in.raw_touches().begin(), in.raw_touches().end(),
                                             [&](const Touch& t) { return t.id == it->touch_id; });
        GameObject* h = it->handler.get();
        // Hiding or disabling a handler ends its capture even while the finger is still down.
        if (touch_alive && h && takes_presses(*h)) {
            ++it;
            continue;
        }
        if (h) {
            PointerEvent e;
            e.touch_id = it->touch_id;
            e.canceled = true;
            // Goes out as an up event marked cancelled, for any handler on the object that is
            // still active when it is delivered.
            pending.push_back({it->handler, e, 2});
        }
        it = captures_.erase(it);
    }

    for (const Touch& t : in.raw_touches()) {
        auto cap = std::find_if(captures_.begin(), captures_.end(),
                                [&](const Capture& c) { return c.touch_id == t.id; });
        if (t.phase == TouchPhase::Began) {
            if (cap != captures_.end()) continue;
            const int idx = topmost_at(t.position);
            GameObject* h = handler_for(idx);
            if (!h) continue;
            const int canvas = elements_[idx].canvas;
            // From here the touch belongs to this object even when the finger leaves its
            // rectangle, which lets the on-screen stick be dragged past its edge.
            captures_.push_back({t.id, Ref<GameObject>(*h), canvas});
            PointerEvent e;
            e.touch_id = t.id;
            e.position = to_canvas(canvas, t.position);
            e.inside = true;
            pending.push_back({Ref<GameObject>(*h), e, 0});
            continue;
        }
        // A touch that began on nothing stays ignored, even if it later slides onto a button.
        if (cap == captures_.end()) continue;
        PointerEvent e;
        e.touch_id = t.id;
        e.position = to_canvas(cap->canvas_index, t.position);
        e.delta = to_canvas(cap->canvas_index, t.delta);
        if (const UiRect* r = cap->handler ? rect_of(*cap->handler) : nullptr)
            e.inside = r->contains(e.position);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            e.canceled = t.phase == TouchPhase::Canceled;
            // The event is queued before the erase, which makes `cap` invalid.
            pending.push_back({cap->handler, e, 2});
            captures_.erase(cap);
        } else {
            pending.push_back({cap->handler, e, 1});
        }
    }

    // Handlers run after the routing, since a click may show and hide whole panels. Every
    // handler on the pressed object hears it (a button that is also the brake).
    relayout_ = !pending.empty();
    for (auto& p : pending) {
        GameObject* o = p.handler.get();
        if (!o) continue;
        // Collected before any of them runs, because a handler may add or remove components on its
        // own object.
        std::vector<Ref<Component>> handlers;
        for (auto& c : o->components())
            if (c->as<PointerHandler>()) handlers.emplace_back(c);
        for (auto& ref : handlers) {
            Component* c = ref.get();
            // Hidden meanwhile: its on_disable has let go already.
            if (!c || !c->is_active_and_enabled()) continue;
            auto* h = c->as<PointerHandler>();
            if (p.kind == 0)
                h->pointer_down(p.event);
            else if (p.kind == 1)
                h->pointer_drag(p.event);
            else
                h->pointer_up(p.event);
        }
    }
}

void UiSystem::handle_hover() {
    const Input& in = engine_.input();
    Button* hovered = nullptr;
    if (in.pointer_present()) {
        if (relayout_) layout();  // a press above may have changed what is shown
        hovered = shown_button(handler_for(topmost_at(in.pointer_position())));
    }
    // Writes the flag on each gathered button, so the one left behind is cleared in the same pass.
    // With no pointer present `hovered` is null and all of them are cleared.
    for (auto& e : elements_)
        if (e.button) e.button->hovered_ = e.button == hovered;
}

void UiSystem::set_hud_scale(float scale) {
    // Values are held between 0.5 and 1, so 0.2 becomes 0.5. The finite check comes first because
    // a NaN would pass through the clamp and spoil each HUD rectangle. The new scale takes effect
    // at the next layout.
    hud_scale_ = std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.0f) : 1.0f;
}

void UiSystem::set_focus(Button* button) {
    // Cleared before the new one is set, so focusing the same button again leaves it focused. Null
    // just clears the focus.
    if (Button* old = focus_.get()) old->focused_ = false;
    focus_ = button ? Ref<Button>(*button) : Ref<Button>();
    if (button) button->focused_ = true;
}

void UiSystem::handle_focus_keys() {
    const Input& in = engine_.input();
    Vec2 dir(0.0f);
    // When several arrows are pressed in one frame the last test that matches wins; diagonals do
    // not occur.
    if (in.raw_pressed(Action::MenuUp)) dir = Vec2(0, 1);
    if (in.raw_pressed(Action::MenuDown)) dir = Vec2(0, -1);
    if (in.raw_pressed(Action::MenuLeft)) dir = Vec2(-1, 0);
    if (in.raw_pressed(Action::MenuRight)) dir = Vec2(1, 0);
    // No focus to keep or press and no arrow to move one: the frame's usual case, which needs
    // no hit test per button.
    if (!focus_.get() && (navigation_claimed_ || dir == Vec2(0.0f))) return;
    // Candidates in window pixels, y up, so that buttons of different canvases compare.
    struct Candidate {
        Button* button;
        Vec2 centre;
    };
    std::vector<Candidate> candidates;
    for (auto& e : elements_) {
        if (!e.button || !e.button->interactable || !e.button->is_active_and_enabled()) continue;
        const Canvas* c = laid_canvases_[e.canvas].get();
        const Vec2 centre = e.rect.centre() * (c ? c->scale_factor() : 1.0f);
        // Under a dialog the mouse could not reach it, so neither can the keyboard.
        if (handler_for(topmost_at(centre)) != e.object) continue;
        candidates.push_back({e.button, centre});
    }
    Button* focus = focus_.get();
    const bool focus_shown =
        focus && std::any_of(candidates.begin(), candidates.end(),
                             [&](const Candidate& c) { return c.button == focus; });
    // The focus is dropped as soon as its button is hidden, covered or not interactable, even
    // while the navigation keys are claimed.
    if (focus && !focus_shown) {
        set_focus(nullptr);
        focus = nullptr;
    }
    // While a shown handler claims these keys, as the on-screen stick does, neither the arrows nor
    // Select act on the focus.
    if (navigation_claimed_) return;

    if (dir != Vec2(0.0f) && !candidates.empty()) {
        Button* next = nullptr;
        if (!focus) {
            // First press: the top left button.
            const Candidate* best = &candidates.front();
            // Heights within half a pixel count as one row, so rounding does not decide between
            // buttons side by side.
            for (auto& c : candidates) {
                if (c.centre.y > best->centre.y + 0.5f ||
                    (std::abs(c.centre.y - best->centre.y) <= 0.5f && c.centre.x < best->centre.x))
                    best = &c;
            }
            next = best->button;
        } else {
            // The search can't come up empty: a focus missing from the candidates was cleared
            // above.
            const Vec2 from =
                std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
                    return c.button == focus;
                })->centre;
            float best_score = std::numeric_limits<float>::max();
            for (auto& c : candidates) {
                if (c.button == focus) continue;
                const Vec2 d = c.centre - from;
                const float along = glm::dot(d, dir);
                // Skips buttons behind or level with the focus.
                if (along <= 0.5f) continue;
                // The distance to the side, from the 2D cross product. It counts double in the
                // score: a button 100 ahead scores 100 and beats one 60 ahead and 30 aside, which
                // scores 120.
                const float across = std::abs(d.x * dir.y - d.y * dir.x);
                // Straight ahead beats nearer but off to the side.
                const float score = along + 2.0f * across;
                if (score < best_score) {
                    best_score = score;
                    next = c.button;
                }
            }
        }
        // With nothing in that direction the focus stays where it is.
        if (next) set_focus(next);
    }
    // Comes after the move, so an arrow and Select in the same frame click the newly focused
    // button.
    if (focus_.get() && in.raw_pressed(Action::Select)) {
        // Copied because the click may change `focus_` while it runs.
        Ref<Button> f = focus_;
        f->click();
    }
}

// Presses a button by object name or, failing that, by its label, under the same limits as a
// player. If no click comes of it, `problem` says why, testing the causes in order: not
// interactable, covered, not on screen, unknown.
UiClickResult UiSystem::click(const std::string& name) {
    layout();
    UiClickResult result;
    Button* by_name = nullptr;
    Button* by_label = nullptr;
    Button* disabled = nullptr;
    Button* covered = nullptr;
    const GameObject* cover = nullptr;
    // Goes through all elements rather than stopping at a match, because a name found late still
    // beats a label found early. Among equals the first in drawing order wins.
    for (auto& e : elements_) {
        Button* b = e.button;
        if (!b || !b->is_active_and_enabled()) continue;
        const bool named = e.object->name() == name;
        const bool labelled = !named && b->label() == name;
        if (!named && !labelled) continue;
        if (!b->interactable) {
            if (!disabled) disabled = b;
            continue;
        }
        // Only what a player could press: a loading screen or a dialog over it stops the click.
        const Canvas* c = laid_canvases_[e.canvas].get();
        const int top = topmost_at(e.rect.centre() * (c ? c->scale_factor() : 1.0f));
        if (handler_for(top) != e.object) {
            if (!covered) {
                covered = b;
                cover = top >= 0 ? elements_[top].object : nullptr;
            }
            continue;
        }
        if (named && !by_name) by_name = b;
        if (labelled && !by_label) by_label = b;
    }
    if (Button* b = by_name ? by_name : by_label) {
        Ref<Button> keep(*b);
        result.clicked = keep->click();
        if (!result.clicked) result.problem = "button '" + name + "' did not take the click";
        return result;
    }
    if (disabled) {
        result.problem =
            "button '" + disabled->game_object().name() + "' is shown but not interactable";
        return result;
    }
    if (covered) {
        result.problem = "button '" + covered->game_object().name() + "' is covered" +
                         (cover ? " by '" + cover->name() + "'" : std::string()) +
                         " and cannot be pressed";
        return result;
    }
    // Say why an existing button is not on screen.
    GameObject* hidden = nullptr;
    // Compares names only, so a hidden button asked for by its label ends in the last message
    // below.
    engine_.visit_all([&](GameObject& o) {
        if (!hidden && o.name() == name && o.get_component<Button>()) hidden = &o;
    });
    if (hidden) {
        GameObject* off = nullptr;
        // Stops at the nearest inactive object on the way up, which is the one named in the
        // message even if others above it are inactive too.
        for (GameObject* o = hidden; o && !off; o = o->parent())
            if (!o->active_self()) off = o;
        if (off == hidden)
            result.problem = "button '" + name + "' is inactive";
        else if (off)
            result.problem = "button '" + name + "' is hidden: '" + off->name() + "' is inactive";
        else
            result.problem = "button '" + name + "' is not on an active canvas";
    } else {
        result.problem = "no button named or labelled '" + name + "'";
    }
    return result;
}

// ---- drawing -----------------------------------------------------------------------------

void UiSystem::build_draw_list(UiDrawList& list) {
    layout();
    // Batches already in the list belong to the caller; a repaint throws away only those from here
    // on.
    const std::size_t first = list.batches.size();
    // Read before painting, because that is what may change it. The first paint may also load the
    // font, and a generation that differs from 0 then costs one more pass.
    std::uint64_t generation = font_ ? font_->atlas_generation() : 0;
    paint(list);
    // The atlas grew part way (the glyphs painted before have stale coordinates), or is full
    // with too many sizes (start it afresh): draw again. Growth is at most twice a start.
    for (int again = 0; font_ && again < 4; ++again) {
        if (font_->atlas_full())
            font_->reset_atlas();
        else if (font_->atlas_generation() == generation)
            break;
        // Taken after a reset but before the repaint, so that growth during this pass is noticed
        // on the next turn.
        generation = font_->atlas_generation();
        list.batches.resize(first);
        paint(list);
    }
}

void UiSystem::paint(UiDrawList& list) {
    Painter p(list, screen_.y);
    // The first paint loads the font if nothing has done so yet. Without one, images are still
    // drawn and labels are skipped.
    Font* f = font();
    // Buttons that tint a graphic on another object.
    std::vector<std::pair<const Graphic*, const Button*>> remote;
    for (auto& e : elements_)
        if (e.button && e.button->target_graphic && e.button->target_graphic.get() != e.graphic)
            remote.emplace_back(e.button->target_graphic.get(), e.button);
    for (auto& e : elements_) {
        const Graphic* g = e.graphic;
        if (!g) continue;
        const Canvas* canvas = laid_canvases_[e.canvas].get();
        if (!canvas) continue;
        p.set_canvas(canvas->scale_factor());
        Vec4 colour = g->colour;
        if (e.button && (!e.button->target_graphic || e.button->target_graphic.get() == g))
            colour *= e.button->tint();
        // Tints multiply, so a graphic that is the target of several buttons shows all of them.
        for (auto& [rg, rb] : remote)
            if (rg == g) colour *= rb->tint();
        // Only the drawing is skipped; the element stays in the list and can still be hit.
        if (colour.w <= 0.0f) continue;
        // Images take the rectangle in canvas units, scale included. Text is laid out in its
        // unscaled local size and scaled glyph by glyph, so a label that pops in keeps its line
        // breaks and its cached layout.
        if (auto* img = g->as<UiImage>())
            paint_image(p, *img, e.rect, colour);
        else if (auto* raw = g->as<RawImage>())
            paint_raw(p, *raw, e.rect, colour);
        else if (auto* text = g->as<Text>(); text && f && f->loaded() && !text->text.empty())
            paint_text(p, *f, text_cache_->get(*f, *text, e.local.size()), *text, e,
                       canvas->scale_factor(), colour);
    }
    // The focus ring goes over everything, so it shows whatever the button's neighbours draw.
    if (Button* f = focus_.get()) {
        // If the focused button is not among the gathered elements, no ring is drawn.
        for (auto& e : elements_) {
            if (e.button != f) continue;
            const Canvas* canvas = laid_canvases_[e.canvas].get();
            if (!canvas) break;
            p.set_canvas(canvas->scale_factor());
            const float gap = 4.0f, w = 3.0f;
            // The ring stands 4 units off the button and is 3 thick: for a button from 100 to 200
            // its inner edges lie at 96 and 204, its outer ones at 93 and 207.
            const Vec2 a = e.rect.min - Vec2(gap), b = e.rect.max + Vec2(gap);
            const Vec4 c = focus_ring_colour;
            p.quad(nullptr, false, Vec2(a.x - w, b.y), Vec2(b.x + w, b.y + w), Vec2(0), Vec2(1), c);
            p.quad(nullptr, false, Vec2(a.x - w, a.y - w), Vec2(b.x + w, a.y), Vec2(0), Vec2(1), c);
            // The top and bottom bars include the corners and the side bars fit between them, so
            // nothing overlaps and a translucent ring has an even colour.
            p.quad(nullptr, false, Vec2(a.x - w, a.y), Vec2(a.x, b.y), Vec2(0), Vec2(1), c);
            p.quad(nullptr, false, Vec2(b.x, a.y), Vec2(b.x + w, b.y), Vec2(0), Vec2(1), c);
            break;
        }
    }
}

}  // namespace ondrivel
