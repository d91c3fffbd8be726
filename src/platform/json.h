#pragma once
// The JSON tree type the game reads feeds and mission files with.

#include <nlohmann/json.hpp>

namespace ondrivel {
using Json = nlohmann::json;
}  // namespace ondrivel
