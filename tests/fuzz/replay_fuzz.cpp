// Replay files: any text reads or is refused with a reason, and what reads writes back to a
// text that reads back the same (the ghost's path rounds once, on the first writing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ondrivel::ReplayProblem problem;
    ondrivel::read_replay_header(text, problem);
    const auto replay = ondrivel::read_replay(text, problem);
    if (!replay) {
        if (problem.message.empty()) __builtin_trap();
        return 0;
    }
    const std::string written = ondrivel::write_replay(*replay);
    const auto again = ondrivel::read_replay(written, problem);
    if (!again || again->frames != replay->frames || again->header != replay->header ||
        again->result != replay->result)
        __builtin_trap();
    if (ondrivel::write_replay(*again) != written) __builtin_trap();
    return 0;
}
