#include "platform/io/Application.h"

#include <utility>
#include <vector>

namespace bw {

namespace {

struct Entry {
  int id;
  Application::Listener listener;
};

std::vector<Entry>& listeners() {
  static std::vector<Entry> list;
  return list;
}

int gNextId = 1;
// Reports under way; removed listeners are only taken out of the list when none is.
int gReporting = 0;

}  // namespace

std::string_view Application::version() {
#ifdef BW_VERSION
  return BW_VERSION;
#else
  return "0.0.0";
#endif
}

int Application::addListener(Listener listener) {
  const int id = gNextId++;
  listeners().push_back({id, std::move(listener)});
  return id;
}

void Application::removeListener(int id) {
  auto& list = listeners();
  for (auto& e : list)
    if (e.id == id) e.listener = nullptr;
  if (gReporting == 0) std::erase_if(list, [](const Entry& e) { return !e.listener; });
}

void Application::report(Change change) {
  bool& flag = (change == Change::FocusGained || change == Change::FocusLost) ? focus_ : background_;
  const bool value = change == Change::FocusGained || change == Change::EnteredBackground;
  if (flag == value) return;
  flag = value;
  // A listener may add or remove listeners; the ones added now hear the next change.
  auto& list = listeners();
  // A listener may also report a change of its own; the list only shrinks once every report is over.
  const std::size_t n = list.size();
  ++gReporting;
  for (std::size_t i = 0; i < n; ++i) {
    Listener l = list[i].listener;
    if (l) l(change);
  }
  --gReporting;
  if (gReporting == 0) std::erase_if(list, [](const Entry& e) { return !e.listener; });
}

void Application::reset() {
  focus_ = true;
  background_ = false;
  quitRequested_ = false;
  listeners().clear();
}

}  // namespace bw
