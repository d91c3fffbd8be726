// `ondrivel preview --level N --out FILE.png`: a top-down map of a mission for level designers,
// and a summary of its route on standard output.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "app/cli.h"
#include "app/command_tables.h"
#include "engine/parse_number.h"
#include "mission/MissionCatalogue.h"
#include "mission/MissionTemplate.h"
#include "render/png_file.h"
#include "scenes/world_layout.h"

namespace ondrivel {

namespace {

// A square picture of three bytes a pixel, stored row by row from the top and black at the start.
// Drawing overwrites, so what is drawn later lies on top.
struct MapCanvas {
    int size;
    float half;  // world half-size shown
    std::vector<std::uint8_t> rgb;
    // The product is worked out in int before the cast, so `s` must stay at or below 26754; the
    // 1024 used here needs 3145728 bytes.
    MapCanvas(int s, float h) : size(s), half(h), rgb(static_cast<std::size_t>(s * s * 3), 0) {}

    // World (x, z) to pixel: +X to the right, +Z up the page.
    Vec2 to_pixel(float x, float z) const {
        // With half 1000 and size 1024, x = -1000 gives column 0, x = 0 gives 512 and x = 1000
        // gives 1024, one past the last column, which put() drops. z = 1000 is row 0.
        return Vec2((x + half) / (2 * half) * static_cast<float>(size),
                    (half - z) / (2 * half) * static_cast<float>(size));
    }
    void put(int x, int y, Vec3 c) {
        // The one place where drawing is clipped: dot, line and box may run over the edge and rely
        // on this.
        if (x < 0 || y < 0 || x >= size || y >= size) return;
        auto* p = &rgb[static_cast<std::size_t>((y * size + x) * 3)];
        // Shading can lift a channel above 1, and casting a float beyond the range of a byte is
        // undefined, so the clamp must come before the cast. 0.5 is stored as 127.
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255.0f);
    }
    void dot(Vec2 p, float r, Vec3 c) {
        for (int y = static_cast<int>(p.y - r); y <= static_cast<int>(p.y + r); ++y)
            for (int x = static_cast<int>(p.x - r); x <= static_cast<int>(p.x + r); ++x)
                if ((Vec2(x, y) - p).x * (Vec2(x, y) - p).x +
                        (Vec2(x, y) - p).y * (Vec2(x, y) - p).y <=
                    r * r)
                    put(x, y, c);
    }
    void line(Vec2 a, Vec2 b, Vec3 c) {
        // The added 1 keeps the divisor above zero for a line of no length and each step under one
        // pixel, so there are no gaps: a length of 10.4 gives 11 steps of about 0.95.
        const int n = static_cast<int>(glm::length(b - a)) + 1;
        for (int i = 0; i <= n; ++i) {
            const Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
            put(static_cast<int>(p.x), static_cast<int>(p.y), c);
        }
    }
    void box(float x, float z, float w, float d, float heading, Vec3 c) {
        const float h = glm::radians(heading);
        // Heading is in degrees, clockwise on the map: 0 points along +Z, up the page, and 90
        // along +X, to the right. `d` is measured along the heading and `w` across it.
        const Vec2 along(std::sin(h), std::cos(h)), across(std::cos(h), -std::sin(h));
        Vec2 corners[4];
        // The sign pairs go round the outline, so neighbours in the array share a side and (i + 1)
        // % 4 closes the box.
        const float sa[4] = {-1, 1, 1, -1}, sc[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const Vec2 wpt = Vec2(x, z) + along * (sa[i] * d * 0.5f) + across * (sc[i] * w * 0.5f);
            corners[i] = to_pixel(wpt.x, wpt.y);
        }
        for (int i = 0; i < 4; ++i) line(corners[i], corners[(i + 1) % 4], c);
    }
};

Vec3 ground_colour(const WorldLayout& w, float h) {
    // Water is darkest from 25 units below the surface downwards and lightens towards it; 12.5
    // units down gives the even mix.
    if (h < w.water_level)
        return glm::mix(Vec3(0.1f, 0.3f, 0.55f), Vec3(0.2f, 0.5f, 0.75f),
                        std::clamp((h - w.water_level + 25.0f) / 25.0f, 0.0f, 1.0f));
    if (w.sea && h < w.water_level + 6.0f) return Vec3(0.85f, 0.8f, 0.6f);  // sand
    // Measured from height 0, not from the water level: green at 0 or less, an even mix at 160 and
    // brown from 320 up.
    const float t = std::clamp(h / 320.0f, 0.0f, 1.0f);
    return glm::mix(Vec3(0.35f, 0.6f, 0.3f), Vec3(0.55f, 0.5f, 0.4f), t);
}

}  // namespace

int preview_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const auto args = std::make_shared<PreviewArgs>();
    const OptionTable table = preview_table(args);
    const std::string usage = "usage: ondrivel " + table.usage_lines().front();
    std::string error;
    if (!table.parse(cl.args, error)) {
        err << "ondrivel preview: " << error << " (" << usage << ")\n";
        return 2;
    }
    // Read only after parse() has succeeded, as that is what fills `args` through the table.
    const int level = args->level;
    const std::string file = args->file;
    // Level 0 and an empty file name stand for options that were not given.
    if (level == 0 || file.empty()) {
        err << "ondrivel preview: " << usage << '\n';
        return 2;
    }
    const auto loaded = load_mission_template(mission_file(assets_dir(), level), level);
    if (!loaded.data) {
        err << "ondrivel preview: " << loaded.error << '\n';
        return 1;
    }
    const MissionTemplateData& m = *loaded.data;
    const WorldLayout& world = world_layout(MissionCatalogue::scenery(level));

    MapCanvas c(1024, world.half_size);
    const float cell = 2 * world.half_size / static_cast<float>(c.size);
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            // The half added to the pixel number samples the middle of each pixel: with a half
            // size of 1000 a cell is about 1.95 units and the first sample lies at -999.02.
            const float wx = -world.half_size + (static_cast<float>(x) + 0.5f) * cell;
            const float wz = world.half_size - (static_cast<float>(y) + 0.5f) * cell;
            const float h = terrain_height(world, wx, wz);
            // Light from the north-west shows the relief.
            const float dx = terrain_height(world, wx + cell, wz) - h;
            const float dz = terrain_height(world, wx, wz + cell) - h;
            const float shade =
                h < world.water_level ? 1.0f : std::clamp(1.0f + (dz - dx) * 0.08f, 0.6f, 1.3f);
            Vec3 col = on_runway(world, wx, wz) ? Vec3(0.35f) : ground_colour(world, h) * shade;
            c.put(x, y, col);
        }

    float route = 0.0f, lowest_clearance = 1e9f;
    Vec3 prev = m.spawn.position;
    for (const auto& item : m.chain) {
        // The line is flat but the route length counts height too: from (0, 0, 0) to (0, 30, 40)
        // it draws 40 units and adds 50. The first leg starts at the spawn point.
        c.line(c.to_pixel(prev.x, prev.z), c.to_pixel(item.position.x, item.position.z),
               Vec3(1, 1, 0.6f));
        route += glm::length(item.position - prev);
        lowest_clearance =
            std::min(lowest_clearance,
                     item.position.y - terrain_height(world, item.position.x, item.position.z));
        prev = item.position;
    }
    // A second pass over the chain, so that no route line is drawn across a marker.
    for (const auto& item : m.chain) {
        const Vec3 col = item.name == "Last"                          ? Vec3(1, 0.2f, 0.2f)
                         : (item.name == "SSR" || item.name == "SSL") ? Vec3(1, 0.55f, 0)
                                                                      : Vec3(1, 0.9f, 0);
        c.dot(c.to_pixel(item.position.x, item.position.z), 5, col);
    }
    for (const auto& v : m.parking)
        c.box(v.position.x, v.position.z, v.size.x, v.size.z, v.heading, Vec3(0, 1, 1));
    for (const auto& v : m.end_points)
        c.box(v.position.x, v.position.z, v.size.x, v.size.z, v.heading, Vec3(1, 0, 1));
    for (const auto& v : m.water)
        c.box(v.position.x, v.position.z, v.size.x, v.size.z, v.heading, Vec3(0, 0, 1));
    for (const auto& r : m.vanishing_rings)
        c.dot(c.to_pixel(r.position.x, r.position.z), 4, Vec3(0.8f, 0.4f, 1));
    // The opponent is optional. Its path starts at its own position and is not part of the route
    // length.
    if (m.opponent) {
        Vec3 p = m.opponent->position;
        for (const auto& wp : m.opponent->waypoints) {
            c.line(c.to_pixel(p.x, p.z), c.to_pixel(wp.x, wp.z), Vec3(1, 0.3f, 0.3f));
            p = wp;
        }
    }
    // Drawn last and larger than the chain's dots, so the start stays visible even where an item
    // lies on it.
    c.dot(c.to_pixel(m.spawn.position.x, m.spawn.position.z), 7, Vec3(1));

    std::string why;
    // The 3 is the bytes per pixel and must match the layout of rgb.
    if (!write_png_pixels(c.rgb.data(), c.size, c.size, 3, file, why)) {
        err << "ondrivel preview: " << why << '\n';
        return 1;
    }
    // The height printed is the smallest clearance over the ground at any chain item, not the
    // height of the lowest one. An empty chain would leave the starting 1e9 in it, so 0 is printed
    // then.
    char line[200];
    std::snprintf(
        line, sizeof line,
        "level %d: %zu chain items, route %.0f units, lowest item %.0f above ground; map in %s\n",
        level, m.chain.size(), route, m.chain.empty() ? 0.0f : lowest_clearance, file.c_str());
    out << line;
    return 0;
}

}  // namespace ondrivel
