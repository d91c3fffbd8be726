/*
 * Keeps a canvas registered with the UiSystem while enabled; without that service nothing happens.
 */
#include "platform/engine.h"
#include "platform/ui.h"
#include "ui/ui_system.h"

namespace ondrivel {

void Canvas::on_enable() {
    if (auto* ui = engine().service<UiSystem>()) ui->add_canvas(*this);
}

void Canvas::on_disable() {
    if (auto* ui = engine().service<UiSystem>()) ui->remove_canvas(*this);
}

}  // namespace ondrivel
