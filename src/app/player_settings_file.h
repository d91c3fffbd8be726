#pragma once
// The player's part of the settings file (JSON), beside the ad keys of app/ad_settings_file.h:
//   {"audio": {"master": 0..1, "effects": 0..1},
//    "controls": {"keys": {"noseDown": ["W", "Up"], ...}, "pad": {"brake": "x", ...},
//                 "padAxes": {"steer": "left"|"right", "throttle": "righty"|"lefty"|"none",
//                             "throttleUp": "righttrigger"|"lefttrigger"|"none", ...},
//                 "invertPitch": bool, "stickSensitivity": 0.5..2, "deadZone": 0..0.5},
//    "graphics": {"quality": "low"|"medium"|"high", "window": [width, height],
//                 "fullscreen": bool, "vsync": bool, "hudScale": 0.7..1, "ghost": bool}}
// Keys are named by position as SDL names scancodes, pad buttons as SDL names them, both read
// through the game's own table of names (platform/keys.h), so no SDL is loaded. Each bad
// field is reported in one log line and keeps its default; the others still apply. Writing
// keeps every other key of the file (the ads part, keys of a newer version) and replaces the
// file atomically.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/settings.h"

namespace ondrivel {

// $XDG_CONFIG_HOME/ondrivel/settings.json, else ~/.config/ondrivel/settings.json; empty when
// neither is known.
std::filesystem::path default_settings_file();

// A missing file gives the defaults without a word; an unreadable or broken one the defaults
// and one log line. Every line logged is also added to `problems` when given. `quality_given`,
// when given, says whether the file named a graphics quality the player (or an earlier run)
// chose, so a first run may pick one that suits the machine.
PlayerSettings read_player_settings(const std::filesystem::path& file, Log& log,
                                    std::vector<std::string>* problems = nullptr,
                                    bool* quality_given = nullptr);

// Writes `s` into `file` (its folder made if needed). A file that is not a JSON object is kept
// aside as <file>.bad first, so nothing the player wrote is lost.
bool write_player_settings(const std::filesystem::path& file, const PlayerSettings& s,
                           std::string& why);

}  // namespace ondrivel
