// A script for `ondrivel script`: any text parses or is refused on a line that exists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ondrivel::ScriptError error;
    const auto script = ondrivel::parse_script(text, "fuzz.script", error);
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!script && (error.line < 1 || error.line > lines || error.message.empty()))
        __builtin_trap();
    return 0;
}
