/*
 * Turns the link graph's text into sorted, duplicate-free target names plus edges, then finds
 * knots in it in two passes over integer indexes. The first pass groups targets that reach one
 * another; the second walks breadth first inside each group for a shortest way back to its first
 * member. Indexes are handed out in name order, so comparing numbers compares names, and the
 * results come out in a fixed order.
 */
#include "link_cycles.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace ondrivel::layering {

std::optional<LinkGraph> parse_link_graph(std::istream& in, std::string& error) {
    LinkGraph graph;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind, a, b, extra;
        // A blank line leaves `kind` empty. A "#" counts as a comment only at the start of the
        // first word: in "edge a b # note" it lands in `extra`, and the line is refused.
        words >> kind;
        if (kind.empty() || kind[0] == '#') continue;
        words >> a >> b >> extra;
        if (kind == "node" && !a.empty() && b.empty()) {
            graph.nodes.push_back(a);
        } else if (kind == "edge" && !b.empty() && extra.empty()) {
            graph.edges.emplace_back(a, b);
        } else {
            error = "line " + std::to_string(number) +
                    ": expected \"node NAME\" or \"edge FROM TO\", found \"" + line + "\"";
            return std::nullopt;
        }
    }
    // Targets known only from an edge join the list here; the sort must come before `unique`,
    // which drops only neighbouring duplicates.
    for (const auto& [from, to] : graph.edges) {
        graph.nodes.push_back(from);
        graph.nodes.push_back(to);
    }
    std::sort(graph.nodes.begin(), graph.nodes.end());
    graph.nodes.erase(std::unique(graph.nodes.begin(), graph.nodes.end()), graph.nodes.end());
    return graph;
}

std::vector<std::vector<std::string>> find_cycles(const LinkGraph& graph) {
    // Names are gathered again from the edges because a graph built by hand may not list them as
    // nodes. Every edge end is then in `index`, so the `index[...]` lookups below never insert a
    // stray 0.
    std::vector<std::string> names = graph.nodes;
    for (const auto& [from, to] : graph.edges) {
        names.push_back(from);
        names.push_back(to);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::map<std::string, int> index;
    for (std::size_t i = 0; i < names.size(); ++i) index[names[i]] = static_cast<int>(i);
    const int n = static_cast<int>(names.size());
    std::vector<std::vector<int>> next(names.size());
    for (const auto& [from, to] : graph.edges) next[index[from]].push_back(index[to]);
    for (auto& out : next) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    // Tarjan's strongly connected components: each group of targets that reach one another.
    std::vector<int> order(names.size(), -1), low(names.size(), 0), group(names.size(), -1);
    std::vector<int> stack;
    std::vector<bool> on_stack(names.size(), false);
    int counter = 0, groups = 0;
    std::function<void(int)> visit = [&](int v) {
        order[v] = low[v] = counter++;
        stack.push_back(v);
        on_stack[v] = true;
        for (int w : next[v]) {
            if (order[w] < 0) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (on_stack[w]) {
                low[v] = std::min(low[v], order[w]);
            }
        }
        // Nothing below `v` on the stack is reachable from it, so `v` and all above it form one
        // group. With a -> b -> a, b gets low 0 from a, stays on the stack, and is popped together
        // with a.
        if (low[v] == order[v]) {
            int w;
            do {
                w = stack.back();
                stack.pop_back();
                on_stack[w] = false;
                group[w] = groups;
            } while (w != v);
            ++groups;
        }
    };
    for (int v = 0; v < n; ++v)
        if (order[v] < 0) visit(v);

    // For each group that holds a cycle, the shortest one through its first member.
    std::vector<std::vector<std::string>> cycles;
    std::vector<bool> reported(static_cast<std::size_t>(groups), false);
    for (int s = 0; s < n; ++s) {
        const int g = group[s];
        if (reported[g]) continue;
        reported[g] = true;
        std::vector<int> came_from(names.size(), -1);
        std::vector<int> frontier = {s};
        int closing = -1;  // the member whose edge leads back to s
        // Indexed because `frontier` grows inside the loop, which may move its storage.
        // Breadth-first order makes the first edge back to `s` close a shortest cycle.
        for (std::size_t i = 0; i < frontier.size() && closing < 0; ++i) {
            const int v = frontier[i];
            for (int w : next[v]) {
                if (group[w] != g) continue;
                if (w == s) {
                    closing = v;
                    break;
                }
                if (came_from[w] < 0) {
                    came_from[w] = v;
                    frontier.push_back(w);
                }
            }
        }
        if (closing < 0) continue;  // a single target that does not link itself
        std::vector<std::string> cycle = {names[s]};
        // Walks back from the closing member, so a -> b -> c -> a is gathered as a, c, b and the
        // reverse then leaves the leading a in place. For a self link `closing` is `s` and the
        // loop adds nothing.
        for (int v = closing; v != s; v = came_from[v]) cycle.push_back(names[v]);
        std::reverse(cycle.begin() + 1, cycle.end());
        cycle.push_back(names[s]);
        cycles.push_back(std::move(cycle));
    }
    return cycles;
}

std::string describe_cycle(const std::vector<std::string>& cycle) {
    std::string out;
    for (const auto& name : cycle) out += (out.empty() ? "" : " -> ") + name;
    return out;
}

}  // namespace ondrivel::layering
