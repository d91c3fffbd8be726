// check_link_cycles GRAPH_FILE: reads the link graph the configure step wrote and prints every
// cycle between the project's libraries, exiting 1 when there is one (0 when there is none, 2
// when the file cannot be read).
#include <fstream>
#include <iostream>

#include "link_cycles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: check_link_cycles GRAPH_FILE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "check_link_cycles: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::string error;
    const auto graph = ondrivel::layering::parse_link_graph(in, error);
    if (!graph) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 2;
    }
    const auto cycles = ondrivel::layering::find_cycles(*graph);
    for (const auto& c : cycles)
        std::cout << "library cycle: " << ondrivel::layering::describe_cycle(c) << "\n";
    if (!cycles.empty()) {
        std::cout << cycles.size() << " cycle(s) between the libraries; a library may link only "
                  << "what does not link it back\n";
        return 1;
    }
    std::cout << "no cycle between " << graph->nodes.size() << " targets, " << graph->edges.size()
              << " links\n";
    return 0;
}
