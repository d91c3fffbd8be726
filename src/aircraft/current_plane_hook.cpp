/*
 * Holds one program-wide callback in a function-local static: installing replaces the last one,
 * asking calls it, and an empty one answers null.
 */
#include "aircraft/current_plane_hook.h"

namespace ondrivel {

namespace {
CurrentPlaneHook& hook() {
    static CurrentPlaneHook h;
    return h;
}
}  // namespace

void set_current_plane_hook(CurrentPlaneHook h) {
    hook() = std::move(h);
}

GameObject* current_plane_from_hook() {
    auto& h = hook();
    return h ? h() : nullptr;
}

}  // namespace ondrivel
