/*
 * Each late step turns the target's world position into map coordinates, shows or hides the child
 * dots to match, and pulls an outlying mark back towards the middle.
 */
#include "scenes/map_mark.h"

#include <algorithm>
#include <cmath>

namespace ondrivel {

void MapMark::late_update() {
    const WayPointer* p = pointer.get();
    const MiniMap* m = map.get();
    GameObject* goal = p ? p->target() : nullptr;
    const std::optional<Vec2> at =
        goal && m ? m->map_position(goal->transform().position()) : std::nullopt;
    shown_ = at.has_value();
    for (const auto& c : game_object().children())
        if (c->active_self() != shown_) c->set_active(shown_);
    if (!at) return;
    Vec2 q = *at;
    const float reach = 1.0f - edge_inset / half_frame;
    const float far = std::max(std::abs(q.x), std::abs(q.y));
    at_edge_ = far > reach;
    // With the defaults, (2, 1) becomes about (0.92, 0.46): same direction, shorter.
    if (at_edge_) q *= reach / far;
    transform().set_local_position(Vec3(q * half_frame, 0.0f));
}

}  // namespace ondrivel
