#pragma once

#include <stdexcept>
#include <string>

#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiFixture.h"
#include "support/TapFinger.h"

namespace bw::test {

// The game's menu scene on a headless screen, reached by the paths of its widgets under the
// "MenuUI" object and tapped where the screen shows them, as a player would.
class MenuDriver {
 public:
  explicit MenuDriver(int w = 1080, int h = 1920) : ui(w, h) {}

  // The widget at a path under "MenuUI"; a test that names one the menu lacks fails there.
  SceneObject& at(const std::string& path) {
    SceneObject* root = ui.engine().find("MenuUI");
    SceneObject* o = root ? root->findChild(path) : nullptr;
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  // A press and release on the middle of a widget.
  void tap(const std::string& path) { ui.tap(centreOf(at(path))); }

  UiFixture ui;
};

}  // namespace bw::test
