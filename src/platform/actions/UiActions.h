#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/describe/ActionValue.h"
#include "platform/describe/ContentValue.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace bw {

class ComponentType;

// One call of the UI wiring: an operation of a component on an object of the same file.
//   {"target": "MenuUI", "component": "MenuUI", "op": "CloseMainMenu", "arg": "Settings"}
// "target" is a path from the file's root object, like references; "component" may be left out
// when the target has one described component with that operation; "arg" may be left out.
struct UiAction {
  Ref<SceneObject> target;
  const ComponentType* component = nullptr;
  std::string op;
  ActionValue arg;

  // Calls the operation with `arg`, or with `fromWidget` when the action has no arg of its own.
  // A target that is gone or lacks the component gets one warning per call and nothing more.
  bool invoke(const ActionValue& fromWidget = {}) const;
};

// What a widget runs when it fires (a button's onClick, a slider's onValueChanged): the wired
// actions in order, then listeners added from code.
class UiActions {
 public:
  using Listener = std::function<void(const ActionValue&)>;

  void add(UiAction action) { actions_.push_back(std::move(action)); }
  void listen(Listener listener) { listeners_.push_back(std::move(listener)); }
  void clear() {
    actions_.clear();
    listeners_.clear();
  }
  // Runs every action and listener, even when one of them changes this list.
  void invoke(const ActionValue& fromWidget = {}) const;

  const std::vector<UiAction>& actions() const { return actions_; }
  std::size_t size() const { return actions_.size() + listeners_.size(); }
  bool empty() const { return size() == 0; }

 private:
  template <class T, class E>
  friend struct ContentValue;
  std::vector<UiAction> actions_;
  std::vector<Listener> listeners_;
};

BW_CONTENT_VALUE(UiAction);
BW_CONTENT_VALUE(UiActions);

}  // namespace bw
