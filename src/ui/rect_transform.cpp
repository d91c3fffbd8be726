/*
 * Expresses an interface rectangle's position through the object's transform, whose local x and y
 * are the anchored position while z is kept untouched.
 */
#include "platform/ui.h"

namespace ondrivel {

Vec2 RectTransform::anchored_position() const {
    const Vec3& p = game_object().transform().local_position();
    return Vec2(p.x, p.y);
}

void RectTransform::set_anchored_position(Vec2 p) {
    Transform& t = game_object().transform();
    t.set_local_position(Vec3(p, t.local_position().z));
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchor_min = anchor_max = pivot = anchor;
    size_delta = size;
    set_anchored_position(position);
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchor_min = Vec2(0.0f);
    anchor_max = Vec2(1.0f);
    pivot = Vec2(0.5f);
    // Size is relative to the anchor span: side margins of 8 give -16, so a parent 100 wide leaves
    // 84.
    size_delta = Vec2(-(left + right), -(bottom + top));
    set_anchored_position(Vec2((left - right) * 0.5f, (bottom - top) * 0.5f));
}

}  // namespace ondrivel
