#include "frontend/LevelTile.h"

#include <algorithm>

#include "progress/Wallet.h"

namespace ondrivel {

int LevelTile::best_stars() const {
    return std::clamp(Wallet(prefs()).best_stars(level), 0, 3);
}

void LevelTile::refresh() {
    const bool open = Wallet(prefs()).level_unlocked(level);
    if (GameObject* row = star_row.get()) row->set_active(open);
    const int best = best_stars();
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (UiImage* s = stars[i].get()) s->colour = static_cast<int>(i) < best ? lit : unlit;
}

}  // namespace ondrivel
