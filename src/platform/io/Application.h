#pragma once

#include <functional>
#include <string_view>

namespace bw {

// What the game can know about the program as a whole: whether its window has the focus, whether
// the system has sent it to the background, and whether quitting was asked for. The windowed loop
// reports the changes; listeners (input releasing every touch, audio) hear each one.
class Application {
 public:
  enum class Change { FocusGained, FocusLost, EnteredBackground, EnteredForeground };
  using Listener = std::function<void(Change)>;

  static bool hasFocus() { return focus_; }
  // Hidden, minimised or backgrounded by the system: the loop stops stepping the game meanwhile.
  static bool inBackground() { return background_; }
  static bool paused() { return background_; }
  static std::string_view version();

  // Returns an id for removeListener.
  static int addListener(Listener listener);
  static void removeListener(int id);
  // Records a change (a repeated one is ignored) and tells the listeners.
  static void report(Change change);

  static void quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }
  // Back to a fresh start: focused, in the foreground, no quit asked, no listeners.
  static void reset();

 private:
  static inline bool focus_ = true;
  static inline bool background_ = false;
  static inline bool quitRequested_ = false;
};

}  // namespace bw
