#include "platform/io/BrowserPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "platform/io/Application.h"
#include "platform/io/Prefs.h"

// Outside the namespace: Emscripten's macros declare C functions.
EM_JS(void, pageExitCode, (int code), {
  Module["bwExitCode"] = code;
  if (Module["bwFramesEnded"]) Module["bwFramesEnded"](code);
});
EM_JS(int, pageSceneAtHand, (const char* name),
      { return Module["bwSceneAtHand"] ? (Module["bwSceneAtHand"](UTF8ToString(name)) ? 1 : 0) : 1; });
EM_JS(void, pageLevelRunning, (int running), {
  if (Module["bwLevelRunning"]) Module["bwLevelRunning"](running != 0);
});

namespace bw::web {

namespace {

std::function<bool()>& frameTurn() {
  static std::function<bool()> turn;
  return turn;
}

std::function<std::string()>& stateText() {
  static std::function<std::string()> state;
  return state;
}

std::function<int()>& frameEnding() {
  static std::function<int()> ending;
  return ending;
}

std::function<void(bool)>& shownOrHidden() {
  static std::function<void(bool)> changed;
  return changed;
}

std::function<bool()>& levelRunning() {
  static std::function<bool()> running;
  return running;
}

// What the page was last told: -1 before the first frame.
int& toldLevelRunning() {
  static int told = -1;
  return told;
}

void oneFrame() {
  const int running = levelRunning() && levelRunning()() ? 1 : 0;
  if (running != toldLevelRunning()) {
    toldLevelRunning() = running;
    pageLevelRunning(running);
  }
  if (!frameTurn()()) {
    emscripten_cancel_main_loop();
    frameTurn() = nullptr;
    const int code = frameEnding() ? frameEnding()() : 0;
    frameEnding() = nullptr;
    pageExitCode(code);
  }
}

// A page can be closed or reloaded right after a change, before the end of its frame saved it, and
// a phone's browser may drop a hidden page without another word: what changed is saved now and
// the folder handed to the browser's storage.
void keepSettingsNow() {
  if (Prefs* prefs = Prefs::active(); prefs && prefs->changed()) prefs->save();
  EM_ASM({
    if (Module["bwKeepDataAtOnce"]) Module["bwKeepDataAtOnce"]();
  });
}

// A tab the player leaves gets no frames until they come back, so the game hears of it here, as the
// browser says so, rather than from the next frame's events: the level pauses and the sound stops
// as they would for a desktop window that lost focus and was put away.
EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (event->hidden) {
    keepSettingsNow();
    if (shownOrHidden()) shownOrHidden()(true);
  } else if (shownOrHidden()) {
    shownOrHidden()(false);
  }
  return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void bwPageHidden() { keepSettingsNow(); }

// The text lives until the next call; the page copies it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bwStateText() {
  static std::string text;
  text = stateText() ? stateText()() : std::string();
  return text.c_str();
}

void runFrames(std::function<bool()> turn) {
  frameTurn() = std::move(turn);
  EM_ASM({ Module["bwFramesRunning"] = true; });
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
  // Leaving the page (a reload, another address, a closed tab) has no callback of its own in
  // Emscripten's set; pagehide is the one event a browser sends for each of them.
  EM_ASM({
    window.addEventListener(
        "pagehide", function() { Module["_bwPageHidden"](); });
  });
  // 0 frames per second: paced by the browser's own frames. The last argument unwinds the call so
  // that the browser gets its thread back; nothing after this line runs.
  emscripten_set_main_loop(oneFrame, 0, 1);
}

bool tallViewsAllowed() {
  return EM_ASM_INT({ return Module["bwTallViews"] ? 1 : 0; }) != 0;
}

bool sceneAtHand(const std::string& name) { return pageSceneAtHand(name.c_str()) != 0; }

void whenFramesEnd(std::function<int()> ending) { frameEnding() = std::move(ending); }

void offerState(std::function<std::string()> state) { stateText() = std::move(state); }

void whenShownOrHidden(std::function<void(bool hidden)> changed) { shownOrHidden() = std::move(changed); }

void offerLevelRunning(std::function<bool()> running) { levelRunning() = std::move(running); }

bool prefersReducedMotion() {
  return EM_ASM_INT({ return Module["bwReducedMotion"] ? 1 : 0; }) != 0;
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
