#pragma once

namespace bw {

class Engine;

// A part of the engine that takes its turn at fixed points of each frame: input, physics, drawing.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // The engine has just taken the system in.
  virtual void added(Engine&) {}
  // Frame step 1: take this frame's touches.
  virtual void sampleInput(Engine&) {}
  // Frame step 2: move bodies by the scaled frame time and deliver trigger contacts.
  virtual void physicsStep(Engine&, float /*scaledDt*/) {}
  // Frame step 8.
  virtual void draw(Engine&) {}
  // After pending destructions and the scene switch.
  virtual void frameEnded(Engine&) {}
  // A scene object is about to be freed (components included); drop anything that points at it.
  virtual void objectFreed(Engine&) {}
};

}  // namespace bw
