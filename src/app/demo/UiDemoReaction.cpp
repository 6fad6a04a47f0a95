/*
 * Three handlers, one for each control, which share no state with each other; only the click count
 * is kept between calls. Each handler checks its references one by one, so a scene may leave some
 * unset and the rest still react.
 */
#include "app/demo/UiDemoReaction.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/describe/ComponentTypes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace bw {

namespace {

// White comes last, so the first click already shows a change from the untinted sprite.
constexpr std::array<Color, 4> kPalette{{{1, 0.55f, 0.3f, 1}, {0.45f, 1, 0.5f, 1}, {1, 0.45f, 0.85f, 1}, {1, 1, 1, 1}}};

}  // namespace

void UiDemoReaction::count() {
  ++clicks_;
  if (Text* t = counter.get()) t->text = counterPrefix + std::to_string(clicks_);
  // The count has already gone up, hence the minus one: click 1 takes entry 0, click 4 the white
  // entry 3, and click 5 starts again at entry 0.
  if (SpriteRenderer* s = tinted.get()) s->color = kPalette[std::size_t(clicks_ - 1) % kPalette.size()];
}

void UiDemoReaction::resize(float value) {
  // Clamping alone would let a NaN through to the transform; any value that is not finite,
  // infinity included, counts as 0.
  const float v = std::clamp(std::isfinite(value) ? value : 0.f, 0.f, 1.f);
  const float scale = 0.5f + v;
  if (SceneObject* o = sized.get()) o->transform().setLocalScale({scale, scale, 1});
  // A slider at 0.25 gives scale 0.75 and the label 75%.
  if (Text* t = sizeLabel.get()) t->text = sizePrefix + std::to_string(int(std::lround(scale * 100))) + "%";
}

void UiDemoReaction::show(bool on) {
  if (SceneObject* o = shown.get()) o->setActive(on);
}

BW_COMPONENT(UiDemoReaction) {
  d.base<Behaviour>();
  d.field("counter", &UiDemoReaction::counter);
  d.field("counterPrefix", &UiDemoReaction::counterPrefix);
  d.field("tinted", &UiDemoReaction::tinted);
  d.field("sized", &UiDemoReaction::sized);
  d.field("sizeLabel", &UiDemoReaction::sizeLabel);
  d.field("sizePrefix", &UiDemoReaction::sizePrefix);
  d.field("shown", &UiDemoReaction::shown);
  d.op("count", &UiDemoReaction::count);
  d.op("resize", &UiDemoReaction::resize);
  d.op("show", &UiDemoReaction::show);
}

}  // namespace bw
