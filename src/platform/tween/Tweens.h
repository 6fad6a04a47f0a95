#pragma once

namespace bw {

class Time;

// Runs the tweens started on scene objects. (Filled in with the tween kinds.)
class Tweens {
 public:
  explicit Tweens(const Time& time) : time_(time) {}
  // Advances every running tween by the frame's scaled time.
  void advance() {}
  const Time& time() const { return time_; }

 private:
  const Time& time_;
};

}  // namespace bw
