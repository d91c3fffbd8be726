/*
 * Reads a level's progress from the preferences and shows it as a row of coloured stars.
 */
#include "frontend/LevelTile.h"

#include <algorithm>

#include "progress/PrefKeys.h"

namespace ondrivel {

int LevelTile::best_stars() const {
    return std::clamp(prefs().get_int(prefkeys::level_stars(level), prefkeys::LevelStarsDefault), 0,
                      3);
}

void LevelTile::refresh() {
    const bool open =
        level <= prefs().get_int(prefkeys::LevelUnlocked, prefkeys::LevelUnlockedDefault);
    if (GameObject* row = star_row.get()) row->set_active(open);
    const int best = best_stars();
    // With two stars earned, images 0 and 1 are lit and the rest unlit; empty references are
    // skipped.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (UiImage* s = stars[i].get()) s->colour = static_cast<int>(i) < best ? lit : unlit;
}

}  // namespace ondrivel
