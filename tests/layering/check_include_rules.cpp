// check_include_rules SRC_DIR: prints every include that breaks the folder rule as
// FILE:LINE: reason, and exits 1 when there is one (0 when clean, 2 on a bad argument).
#include <filesystem>
#include <iostream>

#include "include_rules.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::cerr << "usage: check_include_rules SRC_DIR\n";
        return 2;
    }
    const fs::path root = argv[1];
    const auto violations = ondrivel::layering::check_includes(root);
    for (const auto& v : violations) std::cout << ondrivel::layering::describe(root, v) << "\n";
    if (!violations.empty()) {
        std::cout << violations.size()
                  << " include(s) break the folder rule (see docs/architecture.md, "
                  << "Include rules)\n";
        return 1;
    }
    return 0;
}
