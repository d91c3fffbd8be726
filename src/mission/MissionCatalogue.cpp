/*
 * Answers every per-level question from one table of twenty rows, built on first use and unchanged
 * after that. The lookups check the level number first and then index the table by level minus
 * one, so the order of the rows is part of the data. find hands out a whole copy, while the
 * one-field questions read the row in place and fall back to a default for an unknown level. A
 * finished mission takes its star count from stars, and coins_for_stars turns that count into the
 * payout.
 */
#include "mission/MissionCatalogue.h"

#include <array>

namespace ondrivel {

namespace {

const char* const kRings = "You need to pass thorugh all rings";
const char* const kRingsStop = "You need to pass thorugh all rings.";
const char* const kEscort = "Make sure Captain! Mr.president's flight is safe";
const char* const kChase = "Stay within 200m until terrorist get arrested.";
const char* const kSmart = "You need to be smart and active.";
const char* const kLanded = "Congratulations Captain! You landed safely.";
const char* const kEscorted = "Good job Captain! Mr.president's flight is safe";
const char* const kArrested = "Congratulations Captain! terrorist got arrested.";

// World units, given only to the escort and chase rows; the other rows keep a range of 0.
constexpr float kEscortRange = 1000.0f;
constexpr float kChaseRange = 1200.0f;

// The defaults describe a plain flight: stars by fuel left, no ring target, no second aeroplane.
// The airport flag follows from the level number, so a row can't set it.
MissionInfo row(std::int32_t level, Scenery s, std::int32_t time, const char* briefing,
                const char* completion, StarRule rule = StarRule::Fuel, std::int32_t rings = 0,
                OpponentRole opp = OpponentRole::None, float range = 0.0f) {
    MissionInfo m;
    m.level = level;
    m.scenery = s;
    m.time_limit = time;
    m.briefing = briefing;
    m.completion = completion;
    m.star_rule = rule;
    m.ring_target = rings;
    m.opponent = opp;
    m.leash_range = range;
    m.airport = level == 16;
    return m;
}

// Row n must stand at index n-1, because the lookups never compare the row's own level field. The
// array's size is fixed at 20: leaving a row out still compiles and fills the end with a default
// row of level 0.
const std::array<MissionInfo, 20>& table() {
    using enum Scenery;
    static const std::array<MissionInfo, 20> t = {
        row(1, Hills, 340, "Follow the checkpoints to reach the destination.", kLanded),
        row(2, Hills, 340, "Welcome back Captain! Becareful with sharp turns.", kLanded),
        row(3, Hills, 380, "Get first position to complete the mission",
            "Congratulations Captain! You won the race", StarRule::AlwaysThree, 0,
            OpponentRole::Race),
        row(4, Hills, 380, "Remember! you have limited time to fly", kLanded),
        row(5, Hills, 500, "Slow down your speed to take sharp turns.", kLanded),
        row(6, Hills, 500, kEscort, kEscorted, StarRule::EscortDistance, 0, OpponentRole::Escort,
            kEscortRange),
        row(7, Beach, 350, "Don't forget you have many lifes in your hand", kLanded),
        row(8, Beach, 500, "Manage the fuel as you have a long fight.", kLanded),
        row(9, Beach, 500, kChase, kArrested, StarRule::Fuel, 0, OpponentRole::Chase, kChaseRange),
        row(10, Beach, 530, "Becareful with low heights captain!", kLanded),
        row(11, Beach, 530, kRings, kLanded, StarRule::Fuel, 4),
        row(12, Beach, 500, kChase, kArrested, StarRule::Fuel, 0, OpponentRole::Chase, kChaseRange),
        row(13, Beach, 500, "Hrry Up! someone is waiting for you.",
            "Welldone Captain! You saved lives today"),
        row(14, Hills, 520, kRings, kLanded, StarRule::Fuel, 6),
        row(15, Hills, 500, kSmart, ""),
        row(16, Beach, 550, kSmart, ""),
        row(17, Beach, 550, kRingsStop, "", StarRule::Fuel, 9),
        row(18, Hills, 350, kRingsStop, "", StarRule::Fuel, 10),
        row(19, Hills, 300, kEscort, kEscorted, StarRule::EscortDistance, 0, OpponentRole::Escort,
            kEscortRange),
        row(20, Beach, 550, kRingsStop, "", StarRule::Fuel, 20),
    };
    return t;
}

}  // namespace

std::optional<MissionInfo> MissionCatalogue::find(std::int32_t level) {
    // The check has to come before the index: level 0 would give -1, which becomes a huge unsigned
    // number.
    if (!valid_level(level)) return std::nullopt;
    return table()[static_cast<std::size_t>(level - 1)];
}

namespace {
// The row itself, for the one-field questions asked every frame (no copy of the texts).
const MissionInfo* row_of(std::int32_t level) {
    if (!MissionCatalogue::valid_level(level)) return nullptr;
    // The table is static, so the pointer stays good for the rest of the run.
    return &table()[static_cast<std::size_t>(level - 1)];
}
}  // namespace

Scenery MissionCatalogue::scenery(std::int32_t level) {
    const MissionInfo* m = row_of(level);
    return m ? m->scenery : Scenery::Beach;
}

std::int32_t MissionCatalogue::ring_target(std::int32_t level) {
    const MissionInfo* m = row_of(level);
    return m ? m->ring_target : 0;
}

OpponentRole MissionCatalogue::opponent(std::int32_t level) {
    const MissionInfo* info = row_of(level);
    return info ? info->opponent : OpponentRole::None;
}

// Every rule gives at least one star. An unknown level is judged by fuel.
int MissionCatalogue::stars(std::int32_t level, float fuel_fill, float max_distance) {
    const MissionInfo* m = row_of(level);
    const StarRule rule = m ? m->star_rule : StarRule::Fuel;
    switch (rule) {
        case StarRule::AlwaysThree:
            return 3;
        case StarRule::EscortDistance:
            // Smaller is better here: 349 gives three stars, exactly 350 gives two, and 400 or
            // more gives one.
            return max_distance < 350.0f ? 3 : max_distance < 400.0f ? 2 : 1;
        case StarRule::Fuel:
            break;
    }
    // The limits themselves fall to the lower count: a fill of 0.5 gives three stars, exactly 0.2f
    // two, and exactly 0.1f one.
    return fuel_fill > 0.2f ? 3 : fuel_fill > 0.1f ? 2 : 1;
}

// stars returns 1 to 3, so a count that comes from it pays at least 200.
std::int32_t MissionCatalogue::coins_for_stars(int stars) {
    switch (stars) {
        case 1:
            return 200;
        case 2:
            return 400;
        case 3:
            return 600;
        default:
            return 0;
    }
}

}  // namespace ondrivel
