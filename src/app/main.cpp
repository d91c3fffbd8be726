/*
 * Passes the arguments to run_cli and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return ondrivel::run_cli(args, std::cout, std::cerr);
}
