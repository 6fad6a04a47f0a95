/*
 * Looks the receiver up afresh on each call before running the operation.
 */
#include "platform/tween/TweenCallback.h"

namespace bw {

bool TweenCallback::operator()() const {
  if (!call_) return false;
  Object* receiver = receiver_.get();
  if (!receiver) return false;
  call_(*receiver);
  return true;
}

}  // namespace bw
