/*
 * Turns a level's JSON file into a MissionTemplateData, or into one line of text naming the file,
 * the field and what was expected there. load_mission_template reads the file and hands its text
 * to parse_mission_template, which runs two stages: the JSON reader, then parse, which checks and
 * copies field by field. The small readers at the top each check one kind of value and throw Bad
 * with the field's path, so the first mistake ends the load and no half-filled mission gets out.
 * mission_task works on a finished template and words the player's task, with help from the
 * catalogue.
 */
#include "mission/MissionTemplate.h"

#include "mission/MissionCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "platform/files.h"

namespace ondrivel {

namespace {

// The largest template is a few kilobytes; anything near this is not a mission.
constexpr std::uintmax_t kMaxMissionFileBytes = 1u << 20;

// Thrown inside the loader only, to stop at the first mistake with its path.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The root's path is empty, so a top-level key stands alone: "spawn" first, then "spawn.position".
std::string join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}
std::string at(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// Refusing unknown keys is what catches a misspelt optional field: "headng" would otherwise be
// ignored and the default heading used without a word. Each caller passes its own set of keys.
void only_keys(const Json& obj, const std::string& path, std::set<std::string> allowed) {
    if (!obj.is_object())
        throw Bad(path.empty() ? "the file must hold an object" : path + ": expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!allowed.count(it.key())) throw Bad(join(path, it.key()) + ": unknown field");
}

// Null means the key is absent. A key written with a JSON null is still returned, and the typed
// readers then refuse it, so null is no way to leave a field out.
const Json* field(const Json& obj, const std::string& key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A whole number read as 64 bits first, so that 4294967297 is refused instead of wrapping to 1.
std::int64_t whole(const Json& v, const std::string& path, std::int64_t lo, std::int64_t hi,
                   const std::string& expected) {
    // A number written with a decimal point, such as 3.0, is not an integer to the JSON reader and
    // is refused here.
    if (!v.is_number_integer()) throw Bad(path + ": " + expected);
    // A value too big for 64 signed bits would turn negative in the read below, so it is compared
    // unsigned first. This needs hi to be 0 or more, as a negative hi would become a huge limit in
    // the cast.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
        throw Bad(path + ": " + expected);
    const std::int64_t n = v.get<std::int64_t>();
    if (n < lo || n > hi) throw Bad(path + ": " + expected);
    return n;
}

float number(const Json& v, const std::string& path) {
    if (!v.is_number()) throw Bad(path + ": expected a number");
    const double d = v.get<double>();
    // Checked as a double, before narrowing, so the float conversion can't overflow. Exactly
    // 1000000 is still allowed.
    if (!std::isfinite(d) || std::abs(d) > 1e6)
        throw Bad(path + ": expected a number within ±1000000");
    return static_cast<float>(d);
}

// Tested after the conversion to float, so 1e-50, which is above 0 as a double but rounds to 0 as
// a float, is refused too.
float positive(const Json& v, const std::string& path) {
    const float f = number(v, path);
    if (f <= 0.0f) throw Bad(path + ": expected a number above 0");
    return f;
}

Vec3 vec3(const Json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 3) throw Bad(path + ": expected [x, y, z]");
    // The three calls may run in any order, so with two bad elements either one may be the one
    // reported.
    return Vec3(number(v[0], at(path, 0)), number(v[1], at(path, 1)), number(v[2], at(path, 2)));
}

Vec3 size3(const Json& v, const std::string& path) {
    const Vec3 s = vec3(v, path);
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) throw Bad(path + ": expected three sizes above 0");
    return s;
}

std::string text(const Json& v, const std::string& path) {
    if (!v.is_string()) throw Bad(path + ": expected a text");
    return v.get<std::string>();
}

// The returned reference points into obj and lives only as long as it does.
const Json& required(const Json& obj, const std::string& key, const std::string& path) {
    const Json* v = field(obj, key);
    if (!v) throw Bad(join(path, key) + ": missing");
    return *v;
}

// Only the position is compulsory; heading and name keep the defaults of p when absent. Unknown
// keys are not checked here, because each kind of object allows a different set: callers run
// only_keys first.
void placed(const Json& obj, const std::string& path, MissionTemplateData::Placed& p) {
    p.position = vec3(required(obj, "position", path), join(path, "position"));
    if (auto* h = field(obj, "heading")) p.heading = number(*h, join(path, "heading"));
    if (auto* n = field(obj, "name")) p.name = text(*n, join(path, "name"));
}

const Json& list(const Json& v, const std::string& path) {
    if (!v.is_array()) throw Bad(path + ": expected a list");
    return v;
}

// An absent key gives an empty list, the same as "[]". Each element is read into a fresh item
// under a path such as "chain[2]", and one bad element makes the whole load fail.
template <class T, class F>
std::vector<T> items(const Json& root, const std::string& key, F&& read) {
    std::vector<T> out;
    const Json* v = field(root, key);
    if (!v) return out;
    const Json& l = list(*v, key);
    for (std::size_t i = 0; i < l.size(); ++i) {
        T item;
        read(l[i], at(key, i), item);
        out.push_back(std::move(item));
    }
    return out;
}

void chain_item(const Json& o, const std::string& path, MissionTemplateData::ChainItem& c) {
    only_keys(o, path, {"name", "position", "heading", "kind", "size", "sway"});
    placed(o, path, c);
    // The sway is optional as a whole, but once it is there both offset and period must be given.
    if (auto* w = field(o, "sway")) {
        const std::string at_sway = join(path, "sway");
        only_keys(*w, at_sway, {"offset", "period"});
        MissionTemplateData::Sway sway;
        sway.offset = vec3(required(*w, "offset", at_sway), join(at_sway, "offset"));
        sway.period = number(required(*w, "period", at_sway), join(at_sway, "period"));
        // Faster than this no aeroplane could follow it.
        if (sway.period < 2.0f || sway.period > 600.0f)
            throw Bad(join(at_sway, "period") + ": expected 2 to 600 seconds");
        c.sway = sway;
    }
    if (auto* k = field(o, "kind")) {
        const std::string kind = text(*k, join(path, "kind"));
        if (kind != "gate" && kind != "ring" && kind != "staged")
            throw Bad(join(path, "kind") + ": expected \"gate\", \"ring\" or \"staged\"");
        // "gate" leaves both flags false, so at most one of ring and staged is set from the file.
        // Without a kind the defaults stay.
        c.ring = kind == "ring";
        c.staged = kind == "staged";
    }
    if (auto* s = field(o, "size")) c.size = positive(*s, join(path, "size"));
}

void volume(const Json& o, const std::string& path, MissionTemplateData::Volume& v) {
    only_keys(o, path, {"name", "position", "heading", "size"});
    placed(o, path, v);
    if (auto* s = field(o, "size")) v.size = size3(*s, join(path, "size"));
}

// The level is checked before the rest, so a file under the wrong number is reported as that and
// not by some later field. An expected_level of 0 accepts whatever level the file names.
MissionTemplateData parse(const Json& root, std::int32_t expected_level) {
    only_keys(root, "",
              {"level", "title", "task", "spawn", "chain", "parking", "end_points", "water",
               "vanishing_rings", "opponent"});
    MissionTemplateData m;
    const Json& level = required(root, "level", "");
    // Tested apart from the range so that 2.5 is told "expected a whole number" and 21 is told
    // "expected 1 to 20".
    if (!level.is_number_integer()) throw Bad("level: expected a whole number");
    m.level = static_cast<std::int32_t>(whole(level, "level", 1, 20, "expected 1 to 20"));
    if (expected_level != 0 && m.level != expected_level)
        throw Bad("level: says " + std::to_string(m.level) + " but the file is for level " +
                  std::to_string(expected_level));
    if (auto* t = field(root, "title")) m.title = text(*t, "title");
    if (auto* t = field(root, "task")) m.task = text(*t, "task");

    const Json& spawn = required(root, "spawn", "");
    // placed would also read a name, but this list leaves it out, so a spawn with a name is
    // refused. The opponent's list below does the same.
    only_keys(spawn, "spawn", {"position", "heading"});
    placed(spawn, "spawn", m.spawn);

    m.chain = items<MissionTemplateData::ChainItem>(root, "chain", chain_item);
    // Vanishing rings share the chain's reader, so they accept the same fields, kind and sway
    // included.
    m.vanishing_rings = items<MissionTemplateData::ChainItem>(root, "vanishing_rings", chain_item);
    m.parking = items<MissionTemplateData::Volume>(root, "parking", volume);
    m.end_points = items<MissionTemplateData::Volume>(root, "end_points", volume);
    m.water = items<MissionTemplateData::Volume>(root, "water", volume);

    if (auto* o = field(root, "opponent")) {
        only_keys(*o, "opponent",
                  {"plane", "position", "heading", "power", "waypoints", "end_point"});
        MissionTemplateData::Opponent opp;
        placed(*o, "opponent", opp);
        opp.plane = static_cast<int>(whole(required(*o, "plane", "opponent"), "opponent.plane", 0,
                                           9, "expected an aeroplane number 0 to 9"));
        if (auto* p = field(*o, "power")) {
            opp.power = number(*p, "opponent.power");
            // The limits are floats like the value, so a 0.1 in the file rounds to the same float
            // as the limit and passes.
            if (opp.power < 0.1f || opp.power > 1.0f)
                throw Bad("opponent.power: expected an engine power from 0.1 to 1");
        }
        if (auto* e = field(*o, "end_point")) {
            // Filled completely before it is stored, under the path "opponent.end_point", so a bad
            // size is reported as "opponent.end_point.size".
            MissionTemplateData::Volume v;
            volume(*e, "opponent.end_point", v);
            opp.end_point = v;
        }
        const Json& wps = list(required(*o, "waypoints", "opponent"), "opponent.waypoints");
        // An empty list gets its own message, since the key is there and "missing" would mislead.
        if (wps.empty()) throw Bad("opponent.waypoints: expected at least one waypoint");
        for (std::size_t i = 0; i < wps.size(); ++i)
            opp.waypoints.push_back(vec3(wps[i], at("opponent.waypoints", i)));
        m.opponent = std::move(opp);
    }
    return m;
}

// Where the parser is, as a field path ("spawn.position[2]"), so that a number the JSON reader
// itself refuses (1e400 overflows a double) is named like every other mistake.
class PathTracker {
  public:
    // Fed by the JSON reader's callback as it goes. It only watches: returning true tells the
    // reader to keep the value, and false would drop it from the result.
    bool event(Json::parse_event_t e, const Json& parsed) {
        using E = Json::parse_event_t;
        switch (e) {
            case E::object_start:
                frames_.push_back({false, 0, {}});
                break;
            case E::array_start:
                frames_.push_back({true, 0, {}});
                break;
            case E::key:
                if (!frames_.empty() && parsed.is_string())
                    frames_.back().key = parsed.get<std::string>();
                break;
            case E::object_end:
            case E::array_end:
                // The closed list or object is itself an element of whatever holds it. It has to
                // be popped before counting, or the step would go to the list that has just ended.
                if (!frames_.empty()) frames_.pop_back();
                next_element();
                break;
            case E::value:
                next_element();
                break;
        }
        return true;
    }
    // Joins one piece per open container. For a bad second number in the spawn's position the
    // frames are an object at "spawn", an object at "position" and a list at index 1, which gives
    // "spawn.position[1]".
    std::string path() const {
        std::string out;
        for (const auto& f : frames_) {
            if (f.array)
                out += "[" + std::to_string(f.index) + "]";
            else if (!f.key.empty())
                out += (out.empty() ? "" : ".") + f.key;
        }
        return out;
    }

  private:
    // The index counts finished elements, so while an element is being read it equals that
    // element's own index. Objects need no count, as their last key names the place.
    void next_element() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    struct Frame {
        bool array;
        std::size_t index;
        std::string key;
    };
    std::vector<Frame> frames_;
};

}  // namespace

// The result holds either data or an error: data is assigned only when parse returns, and each
// failure is caught here and turned into text that begins with source.
MissionLoadResult parse_mission_template(const std::string& text, const std::string& source,
                                         std::int32_t expected_level) {
    MissionLoadResult r;
    Json root;
    // Declared outside the try block so that the handler can still ask where the reader stopped.
    PathTracker where;
    try {
        root = Json::parse(text, [&where](int, Json::parse_event_t e, Json& parsed) {
            return where.event(e, parsed);
        });
    } catch (const Json::out_of_range& e) {
        const std::string path = where.path();
        r.error = source + ": " + (path.empty() ? std::string("a number") : path) +
                  ": expected a number within ±1000000 (" + e.what() + ")";
        return r;
    } catch (const std::exception& e) {
        r.error = source + ": not valid JSON (" + e.what() + ")";
        return r;
    }
    try {
        r.data = parse(root, expected_level);
    } catch (const Bad& e) {
        r.error = source + ": " + e.what();
    } catch (const std::exception& e) {
        // The reader's own exceptions (a type or range it refused) are mistakes in the file too.
        r.error = source + ": " + e.what();
    }
    return r;
}

MissionLoadResult load_mission_template(const std::filesystem::path& file,
                                        std::int32_t expected_level) {
    // Messages carry the file name without its folder.
    const std::string name = file.filename().string();
    std::string text, why;
    if (!read_text_file(file, kMaxMissionFileBytes, text, why))
        return {std::nullopt, name + ": " + why};
    return parse_mission_template(text, name, expected_level);
}

std::filesystem::path mission_file(const std::filesystem::path& assets_dir, std::int32_t level) {
    char name[32];
    // Padded to two digits: level 7 becomes "level07.json" and level 12 "level12.json".
    std::snprintf(name, sizeof name, "level%02d.json", static_cast<int>(level));
    return assets_dir / "missions" / name;
}

// The file's own task wins, then a line for the other aeroplane's role, and only then is a
// sentence pieced together. With a ring target of 4 and a parking bay that reads "Take off, fly
// through 4 rings, then land and stop in the marked bay."
std::string mission_task(const MissionTemplateData& m) {
    if (!m.task.empty()) return m.task;
    switch (MissionCatalogue::opponent(m.level)) {
        case OpponentRole::Race:
            return "Race the other aeroplane and reach the end point first.";
        case OpponentRole::Escort:
            return "Keep close to the aeroplane you escort all the way to its destination.";
        case OpponentRole::Chase:
            return "Chase the target and stay close behind it until it gives up.";
        case OpponentRole::None:
            break;
    }
    std::string line = "Take off";
    const std::int32_t rings = MissionCatalogue::ring_target(m.level);
    // On a ring course the number comes from the catalogue's target and not from the length of the
    // chain.
    if (rings > 0) {
        line += ", fly through " + std::to_string(rings) + " rings";
    } else if (!m.chain.empty()) {
        // Called what it looks like: square gates, or rings (staged checkpoints are rings too).
        const bool round = std::all_of(m.chain.begin(), m.chain.end(),
                                       [](const auto& item) { return item.ring || item.staged; });
        // A single square gate in the chain makes the whole line say gates. Three of them give
        // "the 3 gates", one gives "the 1 gate".
        line += ", fly through the " + std::to_string(m.chain.size()) +
                (round ? " ring" : " gate") + (m.chain.size() == 1 ? "" : "s");
    }
    // When a mission has both, the parking bay is named and the end point is left out.
    if (!m.parking.empty())
        line += ", then land and stop in the marked bay";
    else if (!m.end_points.empty())
        line += ", then reach the marked end point";
    return line + ".";
}

}  // namespace ondrivel
