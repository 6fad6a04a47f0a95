#pragma once

#include <vector>

namespace bw {

// A member's place in its DrawList. A copied component starts outside every list.
struct DrawSlot {
  int index = -1;
  DrawSlot() = default;
  DrawSlot(const DrawSlot&) {}
  DrawSlot& operator=(const DrawSlot&) { return *this; }
};

// The components of one kind that are active in a scene, so the drawing step reaches them without
// walking the scene. Components join when they become active and leave when they stop being so or
// go; each knows its own place, so joining and leaving cost the same however many there are. The
// list is in no particular order and holds the members of every engine: callers pick their own.
template <class T>
class DrawList {
 public:
  static DrawList& all() {
    // Never freed: components that outlive static destruction may still leave it.
    static DrawList* list = new DrawList;
    return *list;
  }

  void join(T& member) {
    DrawSlot& slot = member.drawSlot_;
    if (slot.index >= 0) return;
    slot.index = int(members_.size());
    members_.push_back(&member);
  }
  void leave(T& member) {
    DrawSlot& slot = member.drawSlot_;
    if (slot.index < 0) return;
    T* last = members_.back();
    members_[std::size_t(slot.index)] = last;
    last->drawSlot_.index = slot.index;
    members_.pop_back();
    slot.index = -1;
  }
  bool contains(const T& member) const { return member.drawSlot_.index >= 0; }

  std::size_t size() const { return members_.size(); }
  T* operator[](std::size_t i) const { return members_[i]; }

 private:
  std::vector<T*> members_;
};

}  // namespace bw
