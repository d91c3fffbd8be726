// The preference store file: any text parses or is refused with a reason, and what parses
// writes back to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/pref_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto values = ondrivel::PrefStore::parse(text, error);
    if (!values) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::string written = ondrivel::PrefStore::serialise(*values);
    const auto again = ondrivel::PrefStore::parse(written, error);
    if (!again || ondrivel::PrefStore::serialise(*again) != written) __builtin_trap();
    return 0;
}
