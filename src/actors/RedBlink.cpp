/*
 * Steps a sprite through timed colours, fetching the sprite and the comfort setting again after
 * each wait, so a change of either shows at the next step.
 */
#include "actors/RedBlink.h"

#include "platform/io/Comfort.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {

namespace {

constexpr Color kTint{1, 0, 0, 1};
constexpr Color kCalmTint{1, 0.65f, 0.65f, 1};
constexpr Color kCalmGap{1, 1, 1, 0.6f};

}  // namespace

Color RedBlink::tint() { return Comfort::reducedMotion() ? kCalmTint : kTint; }

Color RedBlink::gap() { return Comfort::reducedMotion() ? kCalmGap : Color::clear(); }

Routine RedBlink::Run(Ref<SpriteRenderer> sprite, int blinks) {
  // Three blinks take 3 × 0.2 = 0.6 seconds; zero or fewer leave the sprite untouched.
  for (int blink = 0; blink < blinks; ++blink) {
    if (SpriteRenderer* s = sprite.get()) s->color = tint();
    co_await wait(kHalf);
    if (SpriteRenderer* s = sprite.get()) s->color = gap();
    co_await wait(kHalf);
    if (SpriteRenderer* s = sprite.get()) s->color = Color::white();
  }
}

}  // namespace bw
