/*
 * Maps layer numbers to names and back, with an empty string marking a slot that has no name yet.
 * A few slots are named at construction, and name_layer fills others without ever renaming one.
 */
#include "engine/layer_table.h"

#include "platform/physics.h"

namespace ondrivel {

LayerTable::LayerTable(Log& log) : log_(log) {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[kWaterLayer] = "Water";
    names_[5] = "UI";
}

int LayerTable::name_to_layer(const std::string& name) const {
    // An empty name would match the first unnamed slot, so it is treated as unknown.
    if (!name.empty()) {
        for (int i = 0; i < kCount; ++i)
            if (names_[i] == name) return i;
    }
    // The insert succeeds only the first time, so each unknown name is warned about once.
    if (warned_.insert(name).second) log_.warn("no layer is named \"" + name + "\"");
    return -1;
}

bool LayerTable::name_layer(int layer, const std::string& name) {
    if (layer < 0 || layer >= kCount || name.empty()) return false;
    std::string& slot = names_[static_cast<std::size_t>(layer)];
    if (slot == name) return true;
    if (!slot.empty()) return false;
    // Names stay unique, so name_to_layer has one answer.
    for (const std::string& other : names_)
        if (other == name) return false;
    slot = name;
    return true;
}

std::string LayerTable::layer_to_name(int layer) const {
    if (layer < 0 || layer >= kCount) return {};
    return names_[static_cast<std::size_t>(layer)];
}

}  // namespace ondrivel
