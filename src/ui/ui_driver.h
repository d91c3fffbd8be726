#pragma once
// Runs the UiSystem's frame in the late step. Lives on the persistent object "UiSystem".

#include "platform/component.h"

namespace ondrivel {

class UiDriver : public Behaviour<UiDriver> {
  public:
    UiDriver() : Behaviour(kLateUpdate) {}
    void late_update() override;
};

}  // namespace ondrivel
