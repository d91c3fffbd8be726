#include "desktop/dragged_size.h"

namespace ondrivel {

std::optional<DraggedSize::Size> DraggedSize::seen(Size size, bool windowed, double now) {
    // Full screen and the like leave the last plain size standing: back from them, the window
    // is at that size again, which is no new drag (though a drag that had not settled yet
    // still counts).
    if (!windowed) return std::nullopt;
    if (size != last_) {
        last_ = size;
        since_ = now;
        reported_ = false;
        return std::nullopt;
    }
    if (now - since_ < settle_) return std::nullopt;
    return settle_now(true);
}

std::optional<DraggedSize::Size> DraggedSize::settle_now(bool windowed) {
    if (!windowed || reported_) return std::nullopt;
    reported_ = true;
    auto fits = [](int side) { return side >= kMinWindowSide && side <= kMaxWindowSide; };
    if (!fits(last_.first) || !fits(last_.second)) return std::nullopt;
    return last_;
}

void DraggedSize::known(Size size) {
    last_ = size;
    reported_ = true;
}

}  // namespace ondrivel
