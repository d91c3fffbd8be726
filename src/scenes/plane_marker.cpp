/*
 * Keeps a chevron and a distance reading on the canvas for the plane that flies the
 * AeroplaneRoute. Each late step projects that plane through the chase camera, puts the marker
 * above it or, when it is out of view, at the canvas edge pointing its way, then shifts it off the
 * keep_clear boxes. Positions are in canvas units with y up, and at_ is the bottom middle of the
 * marker, which rect(), the clamping limits and clear_of all rely on.
 */
#include "scenes/plane_marker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "objectives/AeroplaneRoute.h"
#include "platform/aircraft.h"

namespace ondrivel {

namespace {

// Strict comparisons: rectangles that only share an edge do not meet.
bool rects_meet(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The search starts at the object itself, then climbs to the root; null means no canvas holds it.
const Canvas* canvas_above(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (const auto* c = p->get_component<Canvas>()) return c;
    return nullptr;
}

}  // namespace

ImagePtr marker_chevron(int side) {
    return Image::deferred("Chevron" + std::to_string(side), 56, 56, [side](Image& img) {
        img.repeat = false;
        // Pointing down (v up): a V of two thick strokes meeting at the bottom middle.
        auto coverage = [](float u, float v, float width) {
            // The stroke's centre line is lowest at v = 0.12 in the middle and climbs to 0.87 at
            // either side. The factor 28, half the 56 pixels, spreads each edge over two pixels.
            const float line = 0.12f + 1.5f * std::abs(u - 0.5f);
            return std::clamp((width - std::abs(v - line)) * 28.0f, 0.0f, 1.0f) *
                   std::clamp((0.46f - std::abs(u - 0.5f)) * 28.0f, 0.0f, 1.0f);
        };
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(img.width);
                float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(img.height);
                // Turn the picture for the other ways: (u, v) in the down-pointing frame.
                if (side == PlaneMarker::kUp) v = 1.0f - v;
                // For left and right the axes swap. The tip sits at small v, so v = su puts it at
                // the left of the picture and v = 1 - su at the right.
                if (side == PlaneMarker::kLeft || side == PlaneMarker::kRight) {
                    const float su = u, sv = v;
                    u = sv;
                    v = side == PlaneMarker::kLeft ? su : 1.0f - su;
                }
                const float inner = coverage(u, v, 0.16f);
                // The wider stroke shows as a dark, slightly see-through outline round the white
                // one.
                const float rim = coverage(u, v, 0.24f);
                const float shade = inner > 0.0f ? 1.0f : 0.15f;
                const float a = std::max(inner, rim * 0.8f);
                img.set_pixel(x, y, Vec4(Vec3(std::max(shade, inner)), a));
            }
    });
}

UiRect PlaneMarker::rect() const {
    return {at_ - Vec2(size.x * 0.5f, 0.0f), at_ + Vec2(size.x * 0.5f, size.y)};
}

void PlaneMarker::find_plane_and_camera() {
    if (!plane_)
        if (auto* route = engine().find_component<AeroplaneRoute>()) plane_ = route->game_object();
    if (!camera_)
        if (auto* follow = engine().find_component<FollowCamera>())
            camera_ = Ref<Camera>(follow->game_object().get_component<Camera>());
    // The colour is chosen once, in the first step that has a plane. Without a GameManager the
    // role is None, which gets rival_colour.
    if (looked_ || !plane_) return;
    looked_ = true;
    const GameManager* gm = GameManager::Instance;
    const OpponentRole role =
        gm ? MissionCatalogue::opponent(gm->CurrentLevelNumber) : OpponentRole::None;
    const Vec4 colour = role == OpponentRole::Chase    ? target_colour
                        : role == OpponentRole::Escort ? escort_colour
                                                       : rival_colour;
    if (UiImage* c = chevron.get()) c->colour = colour;
    if (Text* d = distance.get()) d->colour = colour;
}

// Switches the children and leaves this object alone, so its own late step can go on and bring
// them back.
void PlaneMarker::show(bool on) {
    shown_ = on;
    for (const auto& c : game_object().children())
        if (c->active_self() != on) c->set_active(on);
}

std::vector<UiRect> PlaneMarker::boxes() const {
    std::vector<UiRect> out;
    const Canvas* mine = canvas.get();
    const float scale = mine ? mine->scale_factor() : 1.0f;
    for (const auto& ref : keep_clear) {
        const GameObject* o = ref.get();
        if (!o || !o->active_in_hierarchy()) continue;
        const auto* rt = o->get_component<RectTransform>();
        const Canvas* theirs = canvas_above(*o);
        if (!rt || !rt->laid_out() || !theirs || !theirs->is_active_and_enabled()) continue;
        // Brings another canvas's units into this one's: an edge at 100 under scale 2 becomes 200
        // here under scale 1.
        const float k = theirs->scale_factor() / scale;
        out.push_back({rt->canvas_rect().min * k, rt->canvas_rect().max * k});
    }
    return out;
}

Vec2 PlaneMarker::clear_of(Vec2 at, const std::vector<UiRect>& boxes, Vec2 screen) const {
    // x keeps half the width free on both sides because positions are the marker's middle; y keeps
    // the full height free only at the top, because they are its bottom.
    const Vec2 lo(edge_inset + size.x * 0.5f, edge_inset);
    const Vec2 hi(screen.x - edge_inset - size.x * 0.5f, screen.y - edge_inset - size.y);
    auto rect_at = [&](Vec2 p) {
        return UiRect{p - Vec2(size.x * 0.5f, 0.0f), p + Vec2(size.x * 0.5f, size.y)};
    };
    auto on_screen = [&](Vec2 p) {
        // The small tolerance lets a position already clamped to the limit pass despite rounding.
        return p.x >= lo.x - 0.01f && p.x <= hi.x + 0.01f && p.y >= lo.y - 0.01f &&
               p.y <= hi.y + 0.01f;
    };
    auto clear = [&](Vec2 p) {
        const UiRect r = rect_at(p);
        return std::none_of(boxes.begin(), boxes.end(),
                            [&](const UiRect& b) { return rects_meet(r, b); });
    };
    if (clear(at)) return at;
    // Out of the way of each box it meets, a few steps deep (out of one box into another).
    std::vector<Vec2> frontier{at}, tried;
    Vec2 best = at;
    float best_d = std::numeric_limits<float>::max();
    // Breadth-first, at most three moves deep. Blocked positions become the starting points of the
    // next round, while the clear one nearest the wanted position is kept. If none turns up, the
    // wanted position is returned although it overlaps.
    for (int depth = 0; depth < 3 && !frontier.empty(); ++depth) {
        std::vector<Vec2> next;
        for (const Vec2 p : frontier)
            for (const UiRect& b : boxes) {
                if (!rects_meet(rect_at(p), b)) continue;
                // Below, above, left and right of the box. With a box from y 100 to 140, gap 8 and
                // height 40, the first two are y 52 and y 148.
                for (const Vec2 q : {Vec2(p.x, b.min.y - gap - size.y), Vec2(p.x, b.max.y + gap),
                                     Vec2(b.min.x - gap - size.x * 0.5f, p.y),
                                     Vec2(b.max.x + gap + size.x * 0.5f, p.y)}) {
                    if (!on_screen(q)) continue;
                    const float d = glm::length(q - at);
                    if (clear(q)) {
                        if (d < best_d) best = q, best_d = d;
                    } else {
                        next.push_back(q);
                    }
                }
            }
        frontier = std::move(next);
    }
    return best;
}

void PlaneMarker::late_update() {
    find_plane_and_camera();
    GameObject* p = plane_.get();
    const Camera* cam = camera_.get();
    const Canvas* c = canvas.get();
    if (!p || !cam || !c || !p->active_in_hierarchy()) {
        show(false);
        return;
    }
    const Vec2 screen = c->size();
    const Mat4 view_projection = cam->projection_matrix(screen.x / screen.y) * cam->view_matrix();
    const Vec4 clip = view_projection * Vec4(p->transform().position(), 1.0f);
    // Tested before the division by w, which would fail at zero and mirror the point for negative
    // values.
    const bool behind = clip.w <= 1e-4f;
    // From -1..1 to canvas units: 0.5 across a canvas 1280 wide becomes 0.75, or 960.
    const Vec2 seen = behind ? Vec2(0.0f) : (Vec2(clip) / clip.w * 0.5f + 0.5f) * screen;
    const Vec2 lo(edge_inset + size.x * 0.5f, edge_inset);
    const Vec2 hi(screen.x - edge_inset - size.x * 0.5f, screen.y - edge_inset - size.y);
    Side side = kDown;
    // Tests the plane's own point, not the marker's, so a plane just inside the border still gets
    // the downward chevron at a clamped place.
    at_edge_ = behind || seen.x < 0.0f || seen.y < 0.0f || seen.x > screen.x || seen.y > screen.y;
    if (!at_edge_) {
        at_ = glm::clamp(seen + Vec2(0.0f, lift), lo, hi);
    } else {
        // Along the line from the middle toward it (behind the camera the picture is mirrored,
        // so the clip position itself gives the way), out to the edge.
        const Vec2 middle = (lo + hi) * 0.5f;
        // Only the direction matters here, so the two forms may differ in length.
        Vec2 way = behind ? Vec2(clip) * screen : seen - screen * 0.5f;
        // A plane straight behind gives no direction; down is taken, which also keeps tx and ty
        // from both being unlimited.
        if (glm::length(way) < 1e-4f) way = Vec2(0.0f, -1.0f);
        // tx and ty are how many times way fits before a side, or the top or bottom, is reached.
        // With 600 and 300 units of room, way (400, 100) gives 1.5 and 3: the marker stops 600
        // right and 150 up, pointing right.
        const float tx = way.x > 0.0f   ? (hi.x - middle.x) / way.x
                         : way.x < 0.0f ? (lo.x - middle.x) / way.x
                                        : std::numeric_limits<float>::max();
        const float ty = way.y > 0.0f   ? (hi.y - middle.y) / way.y
                         : way.y < 0.0f ? (lo.y - middle.y) / way.y
                                        : std::numeric_limits<float>::max();
        at_ = middle + way * std::min(tx, ty);
        side = tx < ty ? (way.x > 0.0f ? kRight : kLeft) : (way.y > 0.0f ? kUp : kDown);
    }
    // The side is already settled, so moving off a box does not change which way the chevron
    // points.
    at_ = clear_of(at_, boxes(), screen);
    transform().set_local_position(Vec3(at_, 0.0f));
    if (UiImage* ch = chevron.get()) ch->sprite = chevrons[static_cast<std::size_t>(side)];
    if (Text* d = distance.get()) {
        // Measured in world units from the current aeroplane, rounded to a whole number; it reads
        // 0 when there is none.
        const GameObject* me = engine().state<CurrentAeroplane>().plane.get();
        const float units =
            me ? glm::length(p->transform().position() - me->transform().position()) : 0.0f;
        d->text = std::to_string(static_cast<long>(std::lround(units)));
    }
    show(true);
}

}  // namespace ondrivel
