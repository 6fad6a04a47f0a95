#pragma once

#include <string_view>

#include "platform/actions/UiActions.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/ui/Selectable.h"

namespace bw {

// Runs onClick when the pointer is released over the button after pressing it there.
class Button : public Selectable {
 public:
  UiActions onClick;

  unsigned pointerInterests() const override { return kPress | kClick; }
  void pointerClick(const PointerEvent& e) override;
};

}  // namespace bw
