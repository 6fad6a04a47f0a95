/*
 * Looks up scenes by name or position and records at most one request to switch; nothing is
 * switched here. A newer request replaces the waiting one and marks its asynchronous operation, if
 * it has one, as superseded.
 */
#include "platform/scene/Scenes.h"

#include <algorithm>

#include "platform/io/Log.h"

namespace bw {

void Scenes::add(const std::string& name, std::shared_ptr<SceneSource> source) { sources_[name] = std::move(source); }

int Scenes::indexOf(const std::string& name) const {
  auto it = std::find(order_.begin(), order_.end(), name);
  return it == order_.end() ? -1 : int(it - order_.begin());
}

std::string Scenes::nameAt(int index) const {
  return index >= 0 && index < int(order_.size()) ? order_[std::size_t(index)] : std::string();
}

// Sources added by name win over the finder, which is asked only for unknown names.
std::shared_ptr<SceneSource> Scenes::find(const std::string& name) const {
  if (auto it = sources_.find(name); it != sources_.end()) return it->second;
  return finder_ ? finder_(name) : nullptr;
}

bool Scenes::exists(const std::string& name) const { return find(name) != nullptr; }

void Scenes::replacePending(std::unique_ptr<Pending> p) {
  if (pending_ && pending_->operation) pending_->operation->superseded = true;
  pending_ = std::move(p);
}

// An unknown name leaves an earlier request waiting, since replacePending is reached only once a
// source is found.
bool Scenes::load(const std::string& name) {
  auto source = find(name);
  if (!source) {
    Log::warning("Scene \"" + name + "\" not found");
    return false;
  }
  replacePending(std::make_unique<Pending>(Pending{name, std::move(source), nullptr}));
  return true;
}

bool Scenes::load(int index) {
  std::string name = nameAt(index);
  if (name.empty()) {
    Log::warning("No scene at index " + std::to_string(index));
    return false;
  }
  return load(name);
}

// Looks the source up again by name, so a source added since then under that name is used.
bool Scenes::reload() { return load(currentName_); }

// The result is never null: an unknown name gives an operation that is already superseded.
std::shared_ptr<SceneLoad> Scenes::loadAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoad>();
  op->name = name;
  auto source = find(name);
  if (!source) {
    Log::warning("Scene \"" + name + "\" not found");
    op->superseded = true;
    return op;
  }
  replacePending(std::make_unique<Pending>(Pending{name, std::move(source), op}));
  return op;
}

}  // namespace bw
