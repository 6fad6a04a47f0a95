/*
 * Checks for an empty binding first, then resolves the receiver for each value.
 */
#include "platform/tween/TweenUpdate.h"

namespace bw {

bool TweenUpdate::operator()(float value) const {
  if (!call_) return false;
  Object* receiver = receiver_.get();
  if (!receiver) return false;
  call_(*receiver, value);
  return true;
}

}  // namespace bw
