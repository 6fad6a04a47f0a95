#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace bw {

// What the game can know about the program it runs in: whether its window has the focus, whether
// the system has sent it to the background, and whether quitting was asked for. Each engine has its
// own (`engine.application()`). The windowed loop (or the browser page) reports the changes;
// listeners (input releasing every touch, audio) hear each one.
class Application {
 public:
  enum class Change { FocusGained, FocusLost, EnteredBackground, EnteredForeground };
  using Listener = std::function<void(Change)>;

  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  bool hasFocus() const { return focus_; }
  // Hidden, minimised or backgrounded by the system: the loop stops stepping the game meanwhile.
  bool inBackground() const { return background_; }
  bool paused() const { return background_; }
  static std::string_view version();

  // Returns an id for removeListener.
  int addListener(Listener listener);
  void removeListener(int id);
  // Records a change (a repeated one is ignored) and tells the listeners.
  void report(Change change);

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  struct Entry {
    int id;
    Listener listener;
  };

  std::vector<Entry> listeners_;
  int nextId_ = 1;
  // Reports under way; removed listeners are only taken out of the list when none is.
  int reporting_ = 0;
  bool focus_ = true;
  bool background_ = false;
  bool quitRequested_ = false;
};

}  // namespace bw
