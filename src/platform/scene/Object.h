#pragma once

#include <cstdint>

namespace bw {

// Base of everything a Ref can point at: scene objects and their components. Each live object
// holds a slot in a table; the slot's generation changes when the object goes away, so a handle to
// it can tell that it no longer exists even if the slot is reused.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint32_t handleSlot() const { return slot_; }
  std::uint32_t handleGeneration() const { return generation_; }

  // Looks a handle up; null when the object it named is gone.
  static Object* lookup(std::uint32_t slot, std::uint32_t generation);
  // Number of live objects, for leak checks in tests.
  static std::size_t liveCount();

 private:
  std::uint32_t slot_;
  std::uint32_t generation_;
};

}  // namespace bw
