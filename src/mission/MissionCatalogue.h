#pragma once
// What the code fixes per level, in one place: scenery set, time limit (the fuel), briefing and
// completion texts, the star rule, coins per star count, ring-course targets and the role and
// leash range of the computer-flown aeroplane. Everyone who needs a level's values reads them
// here. Pure data and functions; no engine state.

#include <cstdint>
#include <optional>
#include <string>

namespace ondrivel {

enum class Scenery { Hills, Beach };
enum class StarRule { Fuel, AlwaysThree, EscortDistance };
enum class OpponentRole { None, Race, Escort, Chase };

struct MissionInfo {
    std::int32_t level = 0;
    Scenery scenery = Scenery::Beach;
    std::int32_t time_limit = 0;  // whole seconds of fuel
    std::string briefing;
    std::string completion;  // empty: no text is shown on success
    StarRule star_rule = StarRule::Fuel;
    std::int32_t ring_target = 0;  // 0: the chain only guides
    OpponentRole opponent = OpponentRole::None;
    float leash_range = 0.0f;  // world units; escort and chase only
    bool airport = false;      // activates mission_16_airport
};

class MissionCatalogue {
  public:
    static constexpr std::int32_t kFirstLevel = 1;
    static constexpr std::int32_t kLastLevel = 20;
    static constexpr float kChaseDrainRange = 250.0f;  // world units
    // The target's health bar drains by this much per 1/60 s of close pursuit, by game time, so
    // that a fast display does not arrest the terrorist sooner than a slow one.
    static constexpr float kChaseDrainPer60th = 0.0006f;

    static bool valid_level(std::int32_t level) {
        return level >= kFirstLevel && level <= kLastLevel;
    }
    // The row of a level; nullopt outside 1 to 20.
    static std::optional<MissionInfo> find(std::int32_t level);
    // Hills exactly for 1-6, 14, 15, 18 and 19; every other value, in range or not, is beach.
    static Scenery scenery(std::int32_t level);
    // 0 for levels that are not ring courses.
    static std::int32_t ring_target(std::int32_t level);
    // The computer-flown aeroplane's role; None outside 1 to 20.
    static OpponentRole opponent(std::int32_t level);
    // Stars by the level's rule: fuel fill 0..1 for most, the escort's greatest distance on 6, 19.
    static int stars(std::int32_t level, float fuel_fill, float max_distance);
    // 200, 400 or 600 for 1, 2 or 3 stars; 0 for anything else.
    static std::int32_t coins_for_stars(int stars);
};

}  // namespace ondrivel
