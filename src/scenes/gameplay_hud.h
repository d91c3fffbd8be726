#pragma once
// The gameplay scene's user interface: the in-flight panel (controls, fuel, altitude and speed
// instruments, brake button, distance readout, health bar, pause), the instruction banner and
// the result, pause, quit, loading and rating panels. Fills the controller's fields; every
// button is named after the controller operation it calls.

#include "mission/GameManager.h"
#include "platform/component.h"

namespace ondrivel {

void build_gameplay_ui(Engine& engine, GameManager& gm);

}  // namespace ondrivel
