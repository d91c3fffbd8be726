/*
 * Checks a table of 32 layer slots in both directions, name to slot and slot to name, and the
 * rules for naming a free slot. Each test gets a fresh table whose log writes into a vector of
 * strings, so a test can assert on the warnings as well as on the returned values.
 */
#include "engine/layer_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"

namespace ondrivel {
namespace {

class LayerTableTest : public ::testing::Test {
  protected:
    LayerTableTest() {
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    // Order matters: the log must exist before the table is built on it, and members are destroyed
    // in reverse, so the table goes first.
    std::vector<std::string> lines;
    Log log;
    LayerTable layers{log};
};

TEST_F(LayerTableTest, BuiltInNamesFindTheirSlots) {
    struct Case {
        const char* name;
        int layer;
    };
    const Case cases[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(layers.name_to_layer(c.name), c.layer) << c.name;
        EXPECT_EQ(layers.layer_to_name(c.layer), c.name);
    }
    EXPECT_EQ(layers.name_to_layer("Water"), kWaterLayer);
    EXPECT_TRUE(lines.empty());
}

TEST_F(LayerTableTest, UnknownNamesAreMinusOneAndLoggedOncePerName) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layers.name_to_layer("Watr"), -1);
        EXPECT_EQ(layers.name_to_layer("water"), -1);  // names are case-sensitive
        EXPECT_EQ(layers.name_to_layer(""), -1);       // unnamed slots match nothing
    }
    // Nine failed lookups leave three lines, one per distinct name, the empty one included; "Watr"
    // was asked first, so it is lines[0].
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"Watr\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind("warning:", 0), 0u) << lines[0];
}

TEST_F(LayerTableTest, UnnamedAndOutOfRangeSlotsHaveNoName) {
    // 31 is the last valid slot; -1 and 32 lie just outside either end.
    for (int layer : {3, 6, 31, -1, 32}) EXPECT_EQ(layers.layer_to_name(layer), "") << layer;
    EXPECT_EQ(Layers::kCount, 32);
}

TEST_F(LayerTableTest, AGameNamesFreeSlotsOnly) {
    EXPECT_TRUE(layers.name_layer(8, "Skybox"));
    EXPECT_TRUE(layers.name_layer(8, "Skybox"));  // again: no change
    EXPECT_EQ(layers.name_to_layer("Skybox"), 8);
    EXPECT_EQ(layers.layer_to_name(8), "Skybox");
    struct Case {
        int layer;
        const char* name;
    };
    const Case refused[] = {
        {8, "Clouds"},  // named already
        {9, "Skybox"},  // another slot has the name
        {4, "Sea"},     // a built-in slot
        {32, "Far"},    // out of range
        {-1, "Near"},  {10, ""},
    };
    // The "Clouds" and "Skybox" refusals depend on slot 8 having been named above.
    for (const Case& c : refused) EXPECT_FALSE(layers.name_layer(c.layer, c.name)) << c.layer;
    EXPECT_EQ(layers.layer_to_name(8), "Skybox");
    EXPECT_EQ(layers.layer_to_name(9), "");
    EXPECT_EQ(layers.layer_to_name(4), "Water");
    // A refused name must not become findable either.
    EXPECT_EQ(layers.name_to_layer("Clouds"), -1);
}

}  // namespace
}  // namespace ondrivel
