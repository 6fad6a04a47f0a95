/*
 * Finds a component's UI kinds as a bit mask by running the casts once for each concrete type and
 * keeping the result in a table. The last type asked for is remembered in front of the table, so a
 * run of components of one type skips the lookup.
 */
#include "platform/ui/UiParts.h"

#include <typeinfo>
#include <unordered_map>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace bw {

unsigned UiParts::of(const Component& component) {
  // Types live as long as the program, so their type_info can key the table; the walks run on the
  // game's one thread.
  static std::unordered_map<const std::type_info*, unsigned> known;
  static const std::type_info* lastType = nullptr;
  static unsigned lastKinds = 0;
  const std::type_info* type = &typeid(component);
  if (type == lastType) return lastKinds;
  auto it = known.find(type);
  if (it == known.end()) {
    const Component* c = &component;
    // The casts follow inheritance, so one type can collect several bits. A type with none is
    // stored as 0 and not tested again.
    unsigned kinds = 0;
    if (dynamic_cast<const CanvasGroup*>(c)) kinds |= kCanvasGroup;
    if (dynamic_cast<const Mask*>(c)) kinds |= kMask;
    if (dynamic_cast<const Graphic*>(c)) kinds |= kGraphic;
    if (dynamic_cast<const HorizontalLayout*>(c)) kinds |= kHorizontalLayout;
    if (dynamic_cast<const Selectable*>(c)) kinds |= kSelectable;
    if (dynamic_cast<const Slider*>(c)) kinds |= kSlider;
    if (dynamic_cast<const Toggle*>(c)) kinds |= kToggle;
    it = known.emplace(type, kinds).first;
  }
  lastType = type;
  lastKinds = it->second;
  return lastKinds;
}

}  // namespace bw
