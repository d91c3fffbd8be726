/*
 * Keeps an image's fill amount within 0 to 1, with NaN as 0.
 */
#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace ondrivel {

void UiImage::set_fill_amount(float amount) {
    fill_amount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace ondrivel
