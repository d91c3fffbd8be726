#pragma once
// Layout checks on a laid-out canvas: rectangles that must not meet, rectangles that must stay
// on the screen, and labels whose text must fit their own box. Rectangles are in canvas units
// of the last layout (run a frame after setting the screen size).

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ui.h"
#include "ui/font.h"
#include "ui/text_layout.h"
#include "ui/ui_system.h"

namespace ondrivel::test {

inline std::string describe(const UiRect& r) {
    return "(" + std::to_string(static_cast<int>(r.min.x)) + ", " +
           std::to_string(static_cast<int>(r.min.y)) + ")-(" +
           std::to_string(static_cast<int>(r.max.x)) + ", " +
           std::to_string(static_cast<int>(r.max.y)) + ")";
}

inline UiRect rect_of(const GameObject& o) {
    const auto* rt = o.get_component<RectTransform>();
    return rt ? rt->canvas_rect() : UiRect{};
}

// True when the two rectangles share more than a hair (touching edges is fine).
inline bool overlap(const UiRect& a, const UiRect& b, float hair = 0.5f) {
    return a.min.x < b.max.x - hair && b.min.x < a.max.x - hair && a.min.y < b.max.y - hair &&
           b.min.y < a.max.y - hair;
}

inline bool inside(const UiRect& inner, const UiRect& outer, float hair = 0.5f) {
    return inner.min.x >= outer.min.x - hair && inner.min.y >= outer.min.y - hair &&
           inner.max.x <= outer.max.x + hair && inner.max.y <= outer.max.y + hair;
}

// Every active label under `root` whose text does not fit its rectangle, as "name: why".
inline std::vector<std::string> overflowing_labels(UiSystem& ui, GameObject& root) {
    std::vector<std::string> out;
    Font* font = ui.font();
    if (!font) return {"no font"};
    std::vector<GameObject*> todo{&root};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (!o->active_in_hierarchy()) continue;
        for (const auto& c : o->children()) todo.push_back(c.get());
        const auto* t = o->get_component<Text>();
        if (!t || t->text.empty()) continue;
        // Text is laid out in the label's own units, then scaled with it.
        Vec2 scale(1.0f);
        for (const GameObject* p = o; p; p = p->parent())
            scale *= Vec2(p->transform().local_scale().x, p->transform().local_scale().y);
        const UiRect r = rect_of(*o);
        const TextLayout l = layout_text(*font, *t, r.size() / scale);
        if (!l.fits)
            out.push_back(o->name() + " \"" + t->text +
                          "\": " + std::to_string(static_cast<int>(l.width)) + "x" +
                          std::to_string(static_cast<int>(l.height)) + " in " +
                          std::to_string(static_cast<int>(r.size().x)) + "x" +
                          std::to_string(static_cast<int>(r.size().y)));
    }
    return out;
}

// The screen sizes the UI is checked at: the reference, full HD, a small 4:3 window and an
// ultra-wide one.
inline const std::vector<Vec2>& checked_screen_sizes() {
    static const std::vector<Vec2> sizes{
        {1280.0f, 720.0f}, {1920.0f, 1080.0f}, {800.0f, 600.0f}, {2560.0f, 1080.0f}};
    return sizes;
}

}  // namespace ondrivel::test
