#include "ui/ui_driver.h"

#include "platform/engine.h"
#include "platform/ui.h"
#include "ui/ui_system.h"

namespace ondrivel {

// Looked up each frame: the system may be gone before its object is.
void UiDriver::late_update() {
    if (auto* ui = engine().service<UiSystem>()) ui->update();
}

}  // namespace ondrivel
