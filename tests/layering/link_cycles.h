// The rule between the project's libraries: no cycle in which of them links which. The graph
// comes from the configured build (cmake/link_graph.cmake writes it), so the check sees every
// target_link_libraries of every folder, conditional ones included.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrivel::layering {

struct LinkGraph {
    std::vector<std::string> nodes;                          // every target, sorted
    std::vector<std::pair<std::string, std::string>> edges;  // (target, what it links)
};

// Reads the "node NAME" and "edge FROM TO" lines (blank lines and "#" comments skipped). An
// edge may name a target without a node line. Nullopt, with the line and why in `error`, on
// anything else.
std::optional<LinkGraph> parse_link_graph(std::istream& in, std::string& error);

// One cycle for each group of targets that reach one another through their links, as the path
// that closes it: {"a", "b", "a"}; a target that links itself gives {"a", "a"}. Groups and
// paths start at their first target in name order, so the answer is the same on every run.
std::vector<std::vector<std::string>> find_cycles(const LinkGraph& graph);

// "a -> b -> a".
std::string describe_cycle(const std::vector<std::string>& cycle);

}  // namespace ondrivel::layering
