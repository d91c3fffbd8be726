#pragma once
// Whether a shown label can be read on what is drawn under it: the label's colour against the
// images its canvas draws before it at the label's middle (their sprites sampled there, button
// tints and fills applied), by the contrast ratio of their relative luminances as the web's
// accessibility guidelines define both (1 for equal colours, 21 for black on white). What shows
// through from under the canvas (the world, another canvas) is unknown: it counts once as black
// and once as white, and the worse ratio is the label's. A label that stands mostly on that
// unknown (the flight's readouts over the sky, which carry a shadow instead) is not judged. Run
// a frame first, so that the canvases are laid out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ondrivel::test {

inline float relative_luminance(Vec3 c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.x) + 0.7152f * linear(c.y) + 0.0722f * linear(c.z);
}

inline float contrast_ratio(Vec3 a, Vec3 b) {
    const float la = relative_luminance(glm::clamp(a, 0.0f, 1.0f));
    const float lb = relative_luminance(glm::clamp(b, 0.0f, 1.0f));
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The least contrast a label may have. The guidelines ask 3:1 of large text; the game's bold
// white captions on its orange and gold faces (PLAY, the settings tab shown) stand at about
// 2.2:1 and read well at their size, while text sinking into its ground (gold on orange, muted
// text on a light card) falls below 2.
inline constexpr float kLeastContrast = 2.0f;

struct LabelContrast {
    std::string label;  // "name \"text\""
    float ratio = 21.0f;
};

namespace contrast_detail {

// The colour an image puts at canvas point `p` (alpha 0 where it draws nothing).
inline Vec4 drawn_at(const UiImage& img, const UiRect& r, Vec2 p) {
    const Vec2 size = r.size();
    if (size.x <= 0.0f || size.y <= 0.0f) return Vec4(0.0f);
    const Vec2 uv = (p - r.min) / size;
    if (img.type == UiImageType::Filled) {
        const bool vertical = img.fill_method == FillMethod::Vertical;
        const float along = vertical ? uv.y : uv.x;
        const bool from_end =
            vertical ? img.fill_origin == FillOrigin::Top : img.fill_origin == FillOrigin::Right;
        if ((from_end ? 1.0f - along : along) > img.fill_amount()) return Vec4(0.0f);
    }
    Vec4 c = img.colour;
    if (const Button* b = img.game_object().get_component<Button>();
        b && b->target_graphic.get() == &img)
        c *= b->tint();
    if (img.sprite && img.sprite->width > 0 && img.sprite->height > 0) {
        const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(img.sprite->width)), 0,
                                 img.sprite->width - 1);
        const int y =
            std::clamp(static_cast<int>((1.0f - uv.y) * static_cast<float>(img.sprite->height)), 0,
                       img.sprite->height - 1);
        c *= img.sprite->pixel(x, y);
    }
    return c;
}

struct Drawn {
    const UiImage* image = nullptr;
    const Text* text = nullptr;
    UiRect rect;
};

// What a canvas draws, in the order it draws it (its objects in hierarchy order).
inline void collect(const GameObject& o, std::vector<Drawn>& out) {
    if (!o.active_in_hierarchy()) return;
    const auto* rt = o.get_component<RectTransform>();
    if (rt && rt->laid_out()) {
        for (const UiImage* img : o.get_components<UiImage>())
            if (img->enabled()) out.push_back({img, nullptr, rt->canvas_rect()});
        for (const Text* t : o.get_components<Text>())
            if (t->enabled()) out.push_back({nullptr, t, rt->canvas_rect()});
    }
    for (const auto& c : o.children())
        if (!c->get_component<Canvas>()) collect(*c, out);
}

}  // namespace contrast_detail

// Every label the canvas `canvas` shows, with its contrast against what lies under its middle.
inline std::vector<LabelContrast> label_contrasts(const GameObject& canvas) {
    using namespace contrast_detail;
    std::vector<Drawn> drawn;
    collect(canvas, drawn);
    std::vector<LabelContrast> out;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Text* t = drawn[i].text;
        if (!t || t->text.empty() || t->colour.w <= 0.0f) continue;
        const Vec2 p = drawn[i].rect.centre();
        Vec3 on_black(0.0f), on_white(1.0f);
        float cover = 0.0f;
        for (std::size_t j = 0; j < i; ++j) {
            if (!drawn[j].image || !drawn[j].rect.contains(p)) continue;
            const Vec4 c = drawn_at(*drawn[j].image, drawn[j].rect, p);
            const float a = std::clamp(c.w, 0.0f, 1.0f);
            on_black = glm::mix(on_black, Vec3(c), a);
            on_white = glm::mix(on_white, Vec3(c), a);
            cover += a * (1.0f - cover);
        }
        if (cover < 0.5f) continue;
        const float a = std::clamp(t->colour.w, 0.0f, 1.0f);
        const Vec3 ink(t->colour);
        const float ratio = std::min(contrast_ratio(glm::mix(on_black, ink, a), on_black),
                                     contrast_ratio(glm::mix(on_white, ink, a), on_white));
        out.push_back({t->game_object().name() + " \"" + t->text + "\"", ratio});
    }
    return out;
}

// Every active canvas's labels whose contrast is under `least`, as "label: ratio".
inline std::vector<std::string> hard_to_read_labels(Engine& engine, float least) {
    std::vector<std::string> out;
    engine.visit_all([&](GameObject& o) {
        const auto* c = o.get_component<Canvas>();
        if (!c || !c->enabled() || !o.active_in_hierarchy()) return;
        for (const LabelContrast& l : label_contrasts(o))
            if (l.ratio < least) {
                char ratio[16];
                std::snprintf(ratio, sizeof ratio, "%.2f", static_cast<double>(l.ratio));
                out.push_back(o.name() + "/" + l.label + ": " + ratio + ":1");
            }
    });
    return out;
}

// Fails the running test once for each hard-to-read label on screen now, naming `screen`.
inline void expect_readable(Engine& engine, const std::string& screen) {
    for (const std::string& l : hard_to_read_labels(engine, kLeastContrast))
        ADD_FAILURE() << screen << ": " << l;
}

}  // namespace ondrivel::test
