#include "frontend/CreditsRoll.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/ScrollView.h"

namespace bw {

void CreditsRoll::onEnable() {
  _scroll = object().component<ScrollView>();
  if (!_scroll) Log::warning("CreditsRoll on \"" + object().name() + "\" has no scroll view");
  callAfter(&CreditsRoll::EnableScroll, kSwitchTime);
}

void CreditsRoll::EnableScroll() {
  if (ScrollView* scroll = _scroll.get()) scroll->movementType = ScrollMovement::Elastic;
}

void CreditsRoll::DisableScroll() {
  if (ScrollView* scroll = _scroll.get()) scroll->movementType = ScrollMovement::Unrestricted;
  callAfter(&CreditsRoll::Disable, kSwitchTime);
}

void CreditsRoll::Disable() { object().setActive(false); }

void CreditsRoll::OnBeginDrag() { _isDragging = true; }

void CreditsRoll::OnEndDrag() { _isDragging = false; }

void CreditsRoll::MoveToTop() {
  // The descent is tested before the climb in onFrame, so the timer must drop below the delay here
  // or the roll would sink again as soon as it left the bottom.
  scrollDelay = kRestAtTop;
  delayElapsed = 0;
  _reverse = true;
}

void CreditsRoll::onFrame() {
  ScrollView* scroll = _scroll.get();
  // While the board grows in from nothing the view has no size and no position to go by: the
  // roll waits for it rather than taking it for the bottom, or resting meanwhile.
  if (scroll == nullptr || !scroll->hasExtent()) return;
  if (_isDragging) {
    scrollDelay = kRestAfterDrag;
    delayElapsed = 0;
    return;
  }
  const float dt = engine().time().frameTime();
  const float p = scroll->verticalNormalizedPosition();
  // Asked again on every frame at the bottom; each call sets the same values, so the repeats are
  // harmless and the climb starts three seconds after the bottom was first reached.
  if (p <= 0) callAfter(&CreditsRoll::MoveToTop, kWaitAtBottom);
  if (delayElapsed >= scrollDelay && p > 0) {
    scroll->setVerticalNormalizedPosition(p - kScrollDownSpeed * dt);
    return;
  }
  if (!_reverse) {
    delayElapsed += dt;
    return;
  }
  if (p < 1)
    scroll->setVerticalNormalizedPosition(p + kTravelUpSpeed * dt);
  else
    _reverse = false;
}

BW_COMPONENT(CreditsRoll) {
  d.base<Behaviour>();
  d.field("scrollDelay", &CreditsRoll::scrollDelay);
  d.field("delayElapsed", &CreditsRoll::delayElapsed);
  d.op("DisableScroll", &CreditsRoll::DisableScroll);
  d.op("OnBeginDrag", &CreditsRoll::OnBeginDrag);
  d.op("OnEndDrag", &CreditsRoll::OnEndDrag);
}

}  // namespace bw
