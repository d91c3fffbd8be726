#pragma once
// Named object layers: 32 slots (an object's layer is a bit of a camera's culling mask and of
// a ray's trigger mask). The built-in names are Unity's: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water" (the water volumes the flight model sees), 5 "UI"; a game
// names the free slots it uses. Owned by the engine; main thread only.

#include <string>

namespace ondrivel {

class Layers {
  public:
    static constexpr int kCount = 32;

    virtual ~Layers() = default;
    // The layer named `name`; -1 when none is, which is logged once per distinct name, since
    // a misspelt layer would otherwise silently match nothing.
    virtual int name_to_layer(const std::string& name) const = 0;
    // The name of `layer`; empty for an unnamed slot or one out of range.
    virtual std::string layer_to_name(int layer) const = 0;
    // Names a free slot. False, changing nothing, for a slot out of range or already named
    // otherwise, an empty name, or one another slot has; naming a slot its own name again is
    // fine.
    virtual bool name_layer(int layer, const std::string& name) = 0;
};

}  // namespace ondrivel
