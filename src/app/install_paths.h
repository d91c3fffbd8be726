#pragma once
// Where the game's data lies once installed: the folders the build was configured with, and the
// search that finds the data from the running program, installed, moved or in its build folder.

#include <filesystem>

namespace ondrivel {

struct InstallDirs {
    std::filesystem::path bin;   // absolute: where the program is installed
    std::filesystem::path data;  // absolute: the game's data (missions, fonts, feed)
};

// This build's: CMAKE_INSTALL_FULL_BINDIR and CMAKE_INSTALL_FULL_DATADIR/ondrivel.
InstallDirs configured_install_dirs();

// The data folder for the program `exe` (a real path): `env` ($ONDRIVEL_ASSETS) when not empty;
// else, for a program in dirs.bin, dirs.data; else the data where the same layout puts it
// beside the program (a staged or moved install); else the assets folder of the source tree
// the program was built in; else dirs.data; else <exe>/../share/ondrivel; else ./assets. Each
// folder counts only if it holds missions/.
std::filesystem::path find_assets(const char* env, const std::filesystem::path& exe,
                                  const InstallDirs& dirs);

}  // namespace ondrivel
