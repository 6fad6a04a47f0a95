/*
 * Stores the back signal and, when it is set, calls the registered listeners. While a call is
 * under way the entries keep their index: a removed one only loses its function, and the outermost
 * call erases the blanks once it is done.
 */
#include "platform/input/Input.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/io/Log.h"

namespace bw {

namespace {

struct BackListener {
  int id;
  std::function<void()> call;
};

std::vector<BackListener>& backListeners() {
  static std::vector<BackListener> list;
  return list;
}

int gNextBackListener = 1;
int gCallingBackListeners = 0;  // depth: a listener may press back again

}  // namespace

void Input::setBackPressed(bool pressed) {
  state().back = pressed;
  if (!pressed) return;
  auto& list = backListeners();
  // A listener may add or remove listeners: removal blanks the entry, additions wait for the next press.
  const std::size_t n = list.size();
  ++gCallingBackListeners;
  for (std::size_t i = 0; i < n; ++i) {
    // Called through a copy: a listener that adds another may make the vector reallocate, and one
    // that removes itself would destroy the function being run.
    std::function<void()> call = list[i].call;
    if (!call) continue;
    try {
      call();
    } catch (const std::exception& e) {
      Log::error(std::string("A back key listener failed: ") + e.what());
    }
  }
  --gCallingBackListeners;
  if (gCallingBackListeners == 0) std::erase_if(list, [](const BackListener& l) { return !l.call; });
}

int Input::addBackListener(std::function<void()> listener) {
  const int id = gNextBackListener++;
  backListeners().push_back({id, std::move(listener)});
  return id;
}

void Input::removeBackListener(int id) {
  auto& list = backListeners();
  for (auto& l : list)
    if (l.id == id) l.call = nullptr;
  if (gCallingBackListeners == 0) std::erase_if(list, [](const BackListener& l) { return !l.call; });
}

}  // namespace bw
