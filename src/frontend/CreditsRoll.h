#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class ScrollView;

// Rolls the credits of the info screen: rests at the top, scrolls slowly down, waits at the bottom,
// climbs back to the top and starts over, for as long as the scroll view is shown. A drag by the
// player holds it. Reopened, it carries on from where it was left.
class CreditsRoll : public Behaviour {
 public:
  // Normalized position per second.
  static constexpr float kScrollDownSpeed = 0.07f;
  static constexpr float kTravelUpSpeed = 0.3f;
  static constexpr float kRestAtTop = 4;
  static constexpr float kRestAfterDrag = 2;
  static constexpr double kWaitAtBottom = 3;
  static constexpr double kSwitchTime = 1;

  float scrollDelay = kRestAtTop;
  float delayElapsed = 0;

  // Lets the content go past its ends and hides the roll a second later, as the info screen leaves.
  void DisableScroll();
  void OnBeginDrag();
  void OnEndDrag();

  bool dragging() const { return _isDragging; }
  bool reverse() const { return _reverse; }

 protected:
  void onEnable() override;
  void onFrame() override;

 private:
  void EnableScroll();
  void Disable();
  void MoveToTop();

  Ref<ScrollView> _scroll;
  bool _isDragging = false;
  bool _reverse = false;
};

}  // namespace bw
