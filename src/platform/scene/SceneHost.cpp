/*
 * Holds one process-wide, non-owning pointer to the current host; current() throws while it is
 * null, currentOrNull() returns null.
 */
#include "platform/scene/SceneHost.h"

#include <stdexcept>

namespace bw {

namespace {
SceneHost* gCurrent = nullptr;
}

SceneHost* SceneHost::currentOrNull() { return gCurrent; }

SceneHost& SceneHost::current() {
  if (!gCurrent) throw std::logic_error("no engine is running");
  return *gCurrent;
}

void SceneHost::setCurrent(SceneHost* host) { gCurrent = host; }

}  // namespace bw
