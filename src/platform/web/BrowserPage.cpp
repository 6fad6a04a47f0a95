#include "platform/web/BrowserPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "platform/render/Application.h"

namespace bw::web {

namespace {

std::function<bool()>& frameTurn() {
  static std::function<bool()> turn;
  return turn;
}

void oneFrame() {
  if (!frameTurn()()) {
    emscripten_cancel_main_loop();
    frameTurn() = nullptr;
  }
}

// A tab the player leaves gets no frames until they come back, so the game hears of it here, as the
// browser says so, rather than from the next frame's events: the level pauses and the sound stops
// as they would for a desktop window that lost focus and was put away.
EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (event->hidden) {
    Application::report(Application::Change::FocusLost);
    Application::report(Application::Change::EnteredBackground);
  } else {
    Application::report(Application::Change::EnteredForeground);
    Application::report(Application::Change::FocusGained);
  }
  return EM_FALSE;
}

}  // namespace

void runFrames(std::function<bool()> turn) {
  frameTurn() = std::move(turn);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
  // 0 frames per second: paced by the browser's own frames. The last argument unwinds the call so
  // that the browser gets its thread back; nothing after this line runs.
  emscripten_set_main_loop(oneFrame, 0, 1);
}

void keepDataFolder() {
  // The page's glue mounted the folder and knows whether a storage is there to copy it to.
  EM_ASM({
    if (Module["bwKeepData"]) Module["bwKeepData"]();
  });
}

bool storageMissing() {
  return EM_ASM_INT({ return Module["bwStorageMissing"] ? 1 : 0; }) != 0;
}

}  // namespace bw::web
