// A shared library opened on first use instead of by the dynamic loader at every start. Each of
// its functions the game calls is a small stub with the function's own name (generated from a
// list of names by cmake/lazy_library.cmake) that jumps through a table; the table first points
// at a resolver that opens the library, fills the table and goes on to the real function. So the
// call sites stay plain SDL, fontconfig or libcurl calls, and a headless run never maps those
// libraries and the dozens under them. Without the stubs (ONDRIVEL_LAZY_LIBS off, the default)
// the library is linked as usual and lazy_load() has nothing to do.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace ondrivel {

struct LazyLibrary {
    // Constant-initialised, so a stub is safe to call even from another file's static start.
    constexpr LazyLibrary(const char* so, const char* const* function_names, void** stub_table,
                          std::size_t function_count)
        : soname(so), names(function_names), table(stub_table), count(function_count) {}

    const char* soname;        // what dlopen is given; a path works too
    const char* const* names;  // the stubbed functions, in table order
    void** table;              // null when the library is linked normally
    std::size_t count;
    std::once_flag once{};
    void* handle = nullptr;
    std::string problem;        // why it cannot be used whole; empty once loaded
    std::vector<bool> missing;  // by table index: what the library found lacks
};

// Opens the library and finds every stubbed function, once; true when all are there, else
// false with `why` saying which library or function is missing. Safe from any thread. Code
// that can do without the library (no window, no sound, the bundled font) calls this first;
// a stub called without it does the same and ends the program with that line when it fails.
bool lazy_load(LazyLibrary& lib, std::string& why);

// The library's real function `index`, loading it first; prints one line naming the library
// and the function and exits when either is missing. Called by the stubs' resolver only.
void* lazy_resolve(LazyLibrary& lib, std::size_t index) noexcept;

// The libraries the game opens this way (defined by their generated stub files).
extern LazyLibrary lazy_sdl2;
extern LazyLibrary lazy_fontconfig;
extern LazyLibrary lazy_curl;

}  // namespace ondrivel
