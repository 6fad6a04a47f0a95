/*
 * Gives each object a table slot, taking the last freed one first, and retires its handles on
 * destruction by raising the slot's generation.
 */
#include "platform/scene/Object.h"

namespace bw {

Object::Object() {
  Table& t = table_;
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
  Table& t = table_;
  Slot& s = t.slots[slot_];
  s.object = nullptr;
  ++s.generation;
  // Generation 0 is skipped on wrap-around because default handles carry it.
  if (s.generation == 0) s.generation = 1;
  t.freeSlots.push_back(slot_);
  --t.live;
}

std::size_t Object::liveCount() { return table_.live; }

}  // namespace bw
