#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class Text;

// A score label's count held at class level, so that it can be picked up again by whatever shows
// the label next. Its object stays across scene loads.
class Counter : public Behaviour {
 public:
  // The number to reach and the number to show while the label is below it.
  static inline int score = 0;
  static inline int start = 0;
  static inline Ref<Text> text;

  static void Reset(int num, int startNum, Ref<Text> scoreText);
  // Shows `start` on the label while the number it shows is below `score`. A label may carry words
  // before its number ("Score: 120"); they are kept. A label that does not end in a number is left
  // alone.
  static void Update();

  // The number a label ends with and where it starts; nothing when the label does not end in a
  // whole number that fits an int.
  struct LabelNumber {
    std::size_t at = 0;
    int value = 0;
  };
  static std::optional<LabelNumber> ReadLabelNumber(std::string_view label);

  std::string_view typeName() const override { return "Counter"; }

 protected:
  void onCreate() override;
};

}  // namespace bw
