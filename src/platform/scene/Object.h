#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw {

class Object;

namespace detail {
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
// Slot 0 is never used and keeps generation 1, so a default handle {0, 0} is always null.
struct ObjectTable {
  std::vector<ObjectSlot> slots{ObjectSlot{}};
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
};
}  // namespace detail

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

  // Looks a handle up; null when the object it named is gone. Inline: every Ref and every tracked
  // event listener goes through it. The bounds check stays: a handle is a plain value, and one that
  // names no slot of this table must answer "gone", never read past it.
  static Object* lookup(std::uint32_t slot, std::uint32_t generation) {
    const Table& t = table_;
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
  }
  // True while the object that gave out this slot and generation still lives. Only for a pair read
  // from a live object (handleSlot/handleGeneration): the table never shrinks, so that slot stays
  // inside it, and a slot's generation changes the moment its object goes, so an equal generation
  // means the object is there. Cheaper than lookup for the bus's tracked listeners, which check
  // their receiver on every delivery; a handle from anywhere else goes through lookup.
  static bool handedOutAlive(std::uint32_t slot, std::uint32_t generation) {
    return table_.slots[slot].generation == generation;
  }
  // Number of live objects, for leak checks in tests.
  static std::size_t liveCount();

 private:
  using Slot = detail::ObjectSlot;
  using Table = detail::ObjectTable;
  static inline Table table_;

  std::uint32_t slot_;
  std::uint32_t generation_;
};

}  // namespace bw
