#pragma once
// Where the follow camera and the mini-map find the aeroplane to follow when they start
// without a target. The gameplay controller installs it once, for example
//   set_current_plane_hook([] { return GameManager::Instance ?
//   GameManager::Instance->CurrentPlane.get() : nullptr; });
// and every follow camera and mini-map that starts afterwards asks it. Main thread only.

#include <functional>

#include "platform/engine.h"

namespace ondrivel {

using CurrentPlaneHook = std::function<GameObject*()>;

void set_current_plane_hook(CurrentPlaneHook hook);
// The hook's answer, or null when no hook is installed.
GameObject* current_plane_from_hook();

}  // namespace ondrivel
