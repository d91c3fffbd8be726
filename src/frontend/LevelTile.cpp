/*
 * Fills a level tile from the wallet and the BestRuns service, skipping any widget whose reference
 * is unset.
 */
#include "frontend/LevelTile.h"

#include <algorithm>

#include "platform/best_runs.h"
#include "platform/engine.h"
#include "progress/FlightTime.h"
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
    if (Text* label = best_time.get()) {
        auto* runs = engine().service<BestRuns>();
        // A locked level is not looked up, and a missing service gives the same empty result;
        // either way the label is hidden and its old text left alone.
        const auto seconds = open && runs ? runs->best_time(level) : std::nullopt;
        label->game_object().set_active(seconds.has_value());
        if (seconds) label->text = "BEST " + flight_time_text(*seconds);
    }
}

}  // namespace ondrivel
