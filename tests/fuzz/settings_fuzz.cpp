// The settings file: any text keeps the defaults or sets values within their ranges.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ad_settings_file.h"

// Each input starts from freshly built settings, so a value out of range comes from this one text
// and not from an earlier run. The log's echo is off because the fuzzer calls this a great many
// times.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ondrivel::Log log;
    log.set_echo_to_stderr(false);
    ondrivel::AdSettings ads;
    ondrivel::TestAdNetworkSettings network;
    std::string feed;
    ondrivel::parse_ad_settings(text, "settings.json", ads, network, feed, log);
    // Written as a negated range test so that NaN, which fails both comparisons, traps too.
    for (double rate : network.fill_rate)
        if (!(rate >= 0.0 && rate <= 1.0)) __builtin_trap();
    if (!(network.latency >= 0.0 && network.latency <= 60.0)) __builtin_trap();
    const int size_value = static_cast<int>(ads.banner_size);
    const int position = static_cast<int>(ads.banner_position);
    if (size_value < 0 || size_value > 5 || position < 0 || position > 6) __builtin_trap();
    return 0;
}
