/*
 * Feeds graphs as text through the parser and the cycle search and compares the cycles in their
 * printed form, so one expected string covers members, direction and starting point. One test
 * reads a stored graph from disk, one runs small hand-written graphs, and one checks that
 * malformed lines are refused.
 */
#include "link_cycles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ondrivel::layering {
namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one. A bad text therefore fails the test and carries on with an empty graph.
LinkGraph parse(const std::string& text) {
    std::istringstream in(text);
    std::string error;
    auto graph = parse_link_graph(in, error);
    EXPECT_TRUE(graph) << error;
    return graph ? *graph : LinkGraph{};
}

std::vector<std::string> cycles_of(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& c : find_cycles(parse(text))) out.push_back(describe_cycle(c));
    return out;
}

// The project's graph as configured before the ad manager stopped linking the menu and the
// gameplay scene (written by cmake/link_graph.cmake): the one cycle it had is found, and only
// that one.
TEST(LinkCyclesTest, FindsTheCycleTheLibrariesHadBetweenAdsAndTheFrontEnd) {
    std::ifstream in(std::string(ONDRIVEL_LINK_GRAPH_FIXTURE) +
                     "/before_ads_stopped_linking_the_scenes.txt");
    // Must stop here: reading from a stream that failed to open yields no lines, which the parser
    // accepts as an empty graph without an error.
    ASSERT_TRUE(in);
    std::string error;
    const auto graph = parse_link_graph(in, error);
    ASSERT_TRUE(graph) << error;
    EXPECT_GT(graph->nodes.size(), 20u);
    const auto cycles = find_cycles(*graph);
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(describe_cycle(cycles[0]), "ondrivel_ads -> ondrivel_frontend -> ondrivel_ads");
}

// The expected lists are ordered too: with two knots, the one starting at a comes before the one
// starting at x, though the text names x first. Targets such as top and z, each alone in its group
// without a self link, add nothing.
TEST(LinkCyclesTest, NamesOneCycleForEachKnotOfLibraries) {
    const struct {
        const char* what;
        const char* graph;
        std::vector<std::string> cycles;
    } cases[] = {
        {"a chain", "edge a b\nedge b c\n", {}},
        {"a diamond", "edge a b\nedge a c\nedge b d\nedge c d\n", {}},
        {"lone targets", "node a\nnode b\n", {}},
        {"a target linking itself", "edge a b\nedge b b\n", {"b -> b"}},
        {"two", "edge a b\nedge b a\n", {"a -> b -> a"}},
        {"three, found from any side", "edge c a\nedge b c\nedge a b\n", {"a -> b -> c -> a"}},
        // Of the ways round a knot, the shortest through its first target in name order.
        {"a knot of four", "edge a b\nedge b c\nedge c d\nedge d a\nedge b a\n", {"a -> b -> a"}},
        {"two separate knots, reached through an acyclic part",
         "edge top x\nedge top a\nedge x y\nedge y x\nedge a b\nedge b a\nedge b z\n",
         {"a -> b -> a", "x -> y -> x"}},
        {"comments, blanks and repeated links",
         "# a graph\n\nnode a\nedge a b\nedge a b\n   \nedge b a\n",
         {"a -> b -> a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cycles_of(c.graph), c.cycles);
    }
}

// In the first and last cases a valid line precedes the bad one, so a partly read graph must not
// be returned either.
TEST(LinkCyclesTest, ABadLineIsNamedAndNothingIsChecked) {
    const struct {
        const char* graph;
        const char* error;
    } cases[] = {
        {"node a\nedge a\n", "line 2:"},
        {"node a b\n", "line 1:"},
        {"edge a b c\n", "line 1:"},
        {"edge a b\nlink a b\n", "line 2:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph);
        std::istringstream in(c.graph);
        std::string error;
        EXPECT_FALSE(parse_link_graph(in, error));
        // `rfind` from position 0 can match only at the very start, making this a prefix test: the
        // line number is pinned, the rest of the message is not.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace ondrivel::layering
