#pragma once
// A small UI scene for the script driver's own tests: a menu panel with a title and buttons, a
// flight panel with the on-screen controls and a fuel gauge, a pause panel and a quit panel. It
// keeps those tests independent of how the game's menus change.

#include "platform/component.h"

namespace ondrivel::test {

void build_ui_fixture_scene(Engine& engine);

}  // namespace ondrivel::test
