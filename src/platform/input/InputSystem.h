#pragma once

#include <cstdint>
#include <memory>

#include "platform/input/InputRecorder.h"
#include "platform/input/InputSource.h"
#include "platform/input/TouchTracker.h"
#include "platform/loop/EngineSystem.h"

union SDL_Event;

namespace bw {

class Application;
class Window;

// Takes each frame's input in frame step 1 and hands it to Input: from the live fingers and mouse,
// or from a source that drives the game instead (a recording, the bot) for as long as that source
// has frames. Each frame can also be written to a recorder. Losing the focus or going to the
// background lets go of every live touch.
class InputSystem : public EngineSystem {
 public:
  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // SDL events for the live touches (the windowed loop's event hook calls this).
  bool handleEvent(const SDL_Event& event, const PointerSpace& space) { return live_.handle(event, space); }
  // The same, for the events of `window`: pointer positions are taken in its current size.
  bool handleEvent(const SDL_Event& event, Window& window);
  TouchTracker& live() { return live_; }

  void setSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }
  InputSource* source() const { return source_.get(); }
  void setRecorder(std::unique_ptr<InputRecorder> recorder) { recorder_ = std::move(recorder); }
  InputRecorder* recorder() const { return recorder_.get(); }

  // Lets go of every touch when the engine's program loses the focus or goes to the background.
  void added(Engine& engine) override;
  void sampleInput(Engine& engine) override;

  // Frames sampled so far; the frame being played is this number.
  std::int64_t frame() const { return frame_; }
  const FrameInput& lastFrame() const { return last_; }
  // Frames that had at least one finger down.
  std::int64_t framesTouched() const { return framesTouched_; }

 private:
  TouchTracker live_;
  std::unique_ptr<InputSource> source_;
  std::unique_ptr<InputRecorder> recorder_;
  FrameInput last_;
  std::int64_t frame_ = 0;
  std::int64_t framesTouched_ = 0;
  bool sourceEnded_ = false;
  Application* application_ = nullptr;
  int appListener_ = 0;
};

}  // namespace bw
