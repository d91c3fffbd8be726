#pragma once
// A mission template as a level designer writes it: assets/missions/levelNN.json. The loader
// checks every field and names the file and the field of the first mistake; a level whose file
// does not load refuses to start with that message instead of crashing.
//
//   {
//     "level": 1,                                   required, must match the file
//     "title": "First solo",                        optional
//     "task": "Fly through the gates, then ...",    optional: one line of what to do
//     "spawn": {"position": [x, y, z], "heading": 0},          required (tag "PTCP")
//     "chain": [{"name": "Gate", "position": [..], "heading": 0, "kind": "gate", "size": 60,
//                "sway": {"offset": [40, 0, 0], "period": 8}}],                 (sway optional)
//     "parking": [{"position": [..], "heading": 0, "size": [40, 30, 40]}],     (tag "1park")
//     "end_points": [{"position": [..], "size": [60, 60, 60]}],                (tag "EndPoint")
//     "water": [{"position": [..], "size": [..]}],                             (tag "WATER")
//     "vanishing_rings": [{"position": [..], "heading": 0, "size": 40}],
//     "opponent": {"plane": 3, "position": [..], "heading": 0, "power": 0.75,
//                  "waypoints": [[..], ..], "end_point": {"position": [..], "size": [..]}}
//   }
// Runways are part of the scenery (the airfields of the world), not of a mission. The opponent
// is a computer-flown aeroplane that flies its waypoints in order at the engine power "power"
// (0.1 to 1); its "end_point" (tag "EndPoint") is where its route ends.
// Positions are world units (Y up); headings are degrees about Y (0 faces +Z). Chain item names
// "SSR", "SSL" and "Last" carry their meaning; "kind" is "gate", "ring" or "staged" (a staged
// checkpoint: the course's rings stand dormant, the next one grows and turns, a passed one
// shrinks away).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/math.h"

namespace ondrivel {

struct MissionTemplateData {
    struct Placed {
        std::string name;
        Vec3 position{0.0f};
        float heading = 0.0f;  // degrees about Y
    };
    // A gate that swings to and fro about its place: position + offset x sin(2 pi t / period),
    // t in game seconds since the mission started.
    struct Sway {
        Vec3 offset{0.0f};
        float period = 10.0f;  // seconds, 2 to 600
    };
    struct ChainItem : Placed {
        bool ring = false;    // a round ring, else a square gate
        bool staged = false;  // a staged checkpoint: two rings that wake when it is next
        float size = 60.0f;   // opening across, world units
        std::optional<Sway> sway;
    };
    struct Volume : Placed {
        Vec3 size{40.0f};  // world units
    };
    struct Opponent : Placed {
        int plane = 0;
        float power = 0.75f;
        std::vector<Vec3> waypoints;
        std::optional<Volume> end_point;
    };

    std::int32_t level = 0;
    std::string title;
    std::string task;  // one line of what to do; empty: made from the rest of the file
    Placed spawn;
    std::vector<ChainItem> chain;
    std::vector<Volume> parking;
    std::vector<Volume> end_points;
    std::vector<Volume> water;
    std::vector<ChainItem> vanishing_rings;
    std::optional<Opponent> opponent;
};

struct MissionLoadResult {
    std::optional<MissionTemplateData> data;
    std::string error;  // "<file>: <field>: <what was expected>" when data is empty
};

// Parses one template. `source` names it in errors; `expected_level` (when not 0) must match.
MissionLoadResult parse_mission_template(const std::string& text, const std::string& source,
                                         std::int32_t expected_level = 0);
MissionLoadResult load_mission_template(const std::filesystem::path& file,
                                        std::int32_t expected_level);
// One line of what to do on this mission for the briefing: the file's "task", else made from
// its chain, bays, end points and the level's opponent.
std::string mission_task(const MissionTemplateData& m);
// assets/missions/levelNN.json under `assets_dir`.
std::filesystem::path mission_file(const std::filesystem::path& assets_dir, std::int32_t level);

}  // namespace ondrivel
