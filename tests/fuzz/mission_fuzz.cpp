// A mission file: any text loads or is refused with a message that names the file; no
// exception gets out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mission/MissionTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto result = ondrivel::parse_mission_template(text, "level01.json", 1);
    if (!result.data && result.error.rfind("level01.json", 0) != 0) __builtin_trap();
    return 0;
}
