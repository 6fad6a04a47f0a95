#include "platform/scene/Object.h"

#include <vector>

namespace bw {

namespace {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// Slot 0 is never used, so a default handle {0, 0} is always null.
struct Table {
  std::vector<Slot> slots{Slot{}};
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
};

Table& table() {
  static Table t;
  return t;
}
}  // namespace

Object::Object() {
  Table& t = table();
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[slot_].object = this;
  generation_ = t.slots[slot_].generation;
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[slot_];
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  t.freeSlots.push_back(slot_);
  --t.live;
}

Object* Object::lookup(std::uint32_t slot, std::uint32_t generation) {
  Table& t = table();
  if (slot == 0 || slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.object : nullptr;
}

std::size_t Object::liveCount() { return table().live; }

}  // namespace bw
