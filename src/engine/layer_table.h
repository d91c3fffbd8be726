#pragma once
// The engine's layer names (platform/layers.h). Owned by the engine; main thread only.

#include <array>
#include <string>
#include <unordered_set>

#include "platform/layers.h"
#include "platform/log.h"

namespace ondrivel {

class LayerTable : public Layers {
  public:
    explicit LayerTable(Log& log);

    int name_to_layer(const std::string& name) const override;
    std::string layer_to_name(int layer) const override;
    bool name_layer(int layer, const std::string& name) override;

  private:
    Log& log_;
    std::array<std::string, kCount> names_;
    mutable std::unordered_set<std::string> warned_;
};

}  // namespace ondrivel
