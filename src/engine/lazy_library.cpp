#include "engine/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace ondrivel {

namespace {

void open_library(LazyLibrary& lib) {
    // Local: nothing else should bind to its symbols; our stubs are hidden, so the library's
    // calls into itself never come back through them either.
    lib.handle = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) {
        const char* e = dlerror();
        lib.problem = std::string("cannot load ") + lib.soname + " (" + (e ? e : "not found") + ")";
        return;
    }
    lib.missing.assign(lib.count, false);
    for (std::size_t i = 0; i < lib.count; ++i) {
        dlerror();
        void* f = dlsym(lib.handle, lib.names[i]);
        if (!f) {
            lib.missing[i] = true;
            if (lib.problem.empty())
                lib.problem = std::string(lib.soname) + " has no " + lib.names[i];
            continue;
        }
        // Another thread may be jumping through the table right now: it sees the resolver or
        // the function, both fine, as long as the pointer is stored whole.
        __atomic_store_n(&lib.table[i], f, __ATOMIC_RELEASE);
    }
}

}  // namespace

bool lazy_load(LazyLibrary& lib, std::string& why) {
    if (!lib.table) return true;  // linked normally
    std::call_once(lib.once, open_library, lib);
    why = lib.problem;
    return lib.problem.empty();
}

void* lazy_resolve(LazyLibrary& lib, std::size_t index) noexcept {
    std::call_once(lib.once, open_library, lib);
    if (!lib.handle || lib.missing[index]) {
        // What the dynamic loader would have said at start, had the library been linked.
        if (!lib.handle)
            std::fprintf(stderr, "ondrivel: %s, needed for %s\n", lib.problem.c_str(),
                         lib.names[index]);
        else
            std::fprintf(stderr, "ondrivel: %s has no %s\n", lib.soname, lib.names[index]);
        std::fflush(stderr);
        std::_Exit(127);
    }
    return lib.table[index];
}

}  // namespace ondrivel
