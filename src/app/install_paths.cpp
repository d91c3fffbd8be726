#include "app/install_paths.h"

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

bool holds_missions(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir / "missions", ec);
}

}  // namespace

fs::path find_assets(const char* env, const fs::path& exe, const InstallDirs& dirs) {
    if (env && *env) return env;
    if (!exe.empty()) {
        const fs::path here = exe.parent_path();
        if (here == dirs.bin && holds_missions(dirs.data)) return dirs.data;
        // The same layout under another root: DESTDIR, a copied prefix, a games layout moved.
        const fs::path beside = (here / dirs.data.lexically_relative(dirs.bin)).lexically_normal();
        if (!dirs.data.lexically_relative(dirs.bin).empty() && holds_missions(beside))
            return beside;
        // A build folder inside the source tree (or beside it, as build-asan is).
        for (fs::path dir = here; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (holds_missions(dir / "assets")) return dir / "assets";
    }
    if (holds_missions(dirs.data)) return dirs.data;
    if (!exe.empty()) {
        const fs::path prefix_share = exe.parent_path().parent_path() / "share" / "ondrivel";
        if (holds_missions(prefix_share)) return prefix_share;
    }
    return "assets";
}

}  // namespace ondrivel
