#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"

namespace bw {

// One animation: pictures shown one after another.
struct AnimationState {
  std::string name;
  std::vector<std::shared_ptr<Sprite>> frames;
  float framesPerSecond = 12.f;
  bool loop = true;
};

enum class AnimatorUpdateMode {
  Scaled,    // follows the game clock: stands still at time scale 0
  Unscaled,  // keeps moving while the game stands still (pause overlay)
};

// Plays frame sequences on the sprite renderer of its object. The drawing system advances it once
// a frame, before drawing. Becoming active starts the default state from its first frame.
class Animator : public Component {
 public:
  ~Animator() override;

  float speed = 1.f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Scaled;
  // Played on activation; the first state when empty.
  std::string defaultState;
  bool enabled = true;

  // A state of the same name is replaced.
  void addState(AnimationState state);
  const std::vector<AnimationState>& states() const { return states_; }
  void setStates(std::vector<AnimationState> states);
  const AnimationState* findState(std::string_view name) const;

  // Switches to the named state from its first frame; playing the state already shown goes on
  // where it is unless `restart`. An unknown name logs a warning and changes nothing.
  bool play(std::string_view name, bool restart = false);
  const std::string& currentState() const { return current_; }
  bool isPlaying(std::string_view name) const { return current_ == name; }
  // Index of the frame shown in the current state.
  int currentFrame() const { return frame_; }
  // Seconds into the current state, after speed.
  float stateTime() const { return stateTime_; }
  // True once a state that does not loop shows its last frame.
  bool finished() const;

  // Moves the current state on by dt seconds (before speed) and shows its frame.
  void advance(float dt);


 protected:
  void activationChanged(bool active) override;

 private:
  void show();
  void startDefault();
  int frameAt(const AnimationState& s, float t) const;

  friend class DrawList<Animator>;
  DrawSlot drawSlot_;
  std::vector<AnimationState> states_;
  std::string current_;
  float stateTime_ = 0;
  int frame_ = 0;
  bool active_ = false;
};

}  // namespace bw
