#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <utility>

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

}  // namespace

void runFrames(std::function<bool()> turn) {
  frameTurn() = std::move(turn);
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
