#include "platform/io/Application.h"

#include <utility>

namespace bw {

std::string_view Application::version() {
#ifdef BW_VERSION
  return BW_VERSION;
#else
  return "0.0.0";
#endif
}

int Application::addListener(Listener listener) {
  const int id = nextId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void Application::removeListener(int id) {
  for (auto& e : listeners_)
    if (e.id == id) e.listener = nullptr;
  if (reporting_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.listener; });
}

void Application::report(Change change) {
  bool& flag = (change == Change::FocusGained || change == Change::FocusLost) ? focus_ : background_;
  const bool value = change == Change::FocusGained || change == Change::EnteredBackground;
  if (flag == value) return;
  flag = value;
  // A listener may add or remove listeners; the ones added now hear the next change.
  // A listener may also report a change of its own; the list only shrinks once every report is over.
  const std::size_t n = listeners_.size();
  ++reporting_;
  for (std::size_t i = 0; i < n; ++i) {
    Listener l = listeners_[i].listener;
    if (l) l(change);
  }
  --reporting_;
  if (reporting_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.listener; });
}

}  // namespace bw
