/*
 * Holds a score label and two numbers as statics, so Reset must supply them before Update has
 * anything to work on; Update rewrites the label's trailing number, located by ReadLabelNumber.
 */
#include "hud/Counter.h"

#include <charconv>

#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "platform/ui/Text.h"

namespace bw {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void Counter::onCreate() { engine().keepAcrossScenes(&object()); }

void Counter::Reset(int num, int startNum, Ref<Text> scoreText) {
  score = num;
  start = startNum;
  text = scoreText;
}

std::optional<Counter::LabelNumber> Counter::ReadLabelNumber(std::string_view label) {
  std::size_t end = label.size();
  while (end > 0 && label[end - 1] == ' ') --end;
  // The digits are collected backwards from the end: in "Score: 120" the scan stops at index 7 and
  // reads 120.
  std::size_t at = end;
  while (at > 0 && isDigit(label[at - 1])) --at;
  if (at == end) return std::nullopt;
  // A minus straight before the digits belongs to the number.
  if (at > 0 && label[at - 1] == '-') --at;
  int value = 0;
  auto [ptr, ec] = std::from_chars(label.data() + at, label.data() + end, value);
  if (ec != std::errc() || ptr != label.data() + end) return std::nullopt;
  return LabelNumber{at, value};
}

void Counter::Update() {
  Text* label = text.get();
  if (!label) return;
  std::optional<LabelNumber> shown = ReadLabelNumber(label->text);
  if (!shown || shown->value >= score) return;
  label->text = label->text.substr(0, shown->at) + std::to_string(start);
}

BW_COMPONENT(Counter) { d.base<Behaviour>(); }

}  // namespace bw
