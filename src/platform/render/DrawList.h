#pragma once

#include <vector>

namespace bw {

class Engine;

// A member's place in its DrawList, and the list it is in. A copied component starts outside every
// list.
struct DrawSlot {
  int index = -1;
  void* list = nullptr;
  DrawSlot() = default;
  DrawSlot(const DrawSlot&) {}
  DrawSlot& operator=(const DrawSlot&) { return *this; }
  void clear() {
    index = -1;
    list = nullptr;
  }
};

// The components of one kind that are active in a scene, so the drawing step reaches them without
// walking the scene. Components join when they become active and leave when they stop being so or
// go; each knows its own place, so joining and leaving cost the same however many there are. The
// list is in no particular order. Each engine keeps its own lists, so it holds the members of one
// engine only.
template <class T>
class DrawList {
 public:
  DrawList() = default;
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;
  ~DrawList() {
    for (T* member : members_) member->drawSlot_.clear();
  }

  // This kind's list in one engine (where the engine's header is included).
  template <class E = Engine>
  static DrawList& of(E& engine) {
    return engine.template service<DrawList>();
  }

  void join(T& member) {
    DrawSlot& slot = member.drawSlot_;
    if (slot.index >= 0) return;
    slot.index = int(members_.size());
    slot.list = this;
    members_.push_back(&member);
  }
  void leave(T& member) {
    DrawSlot& slot = member.drawSlot_;
    if (slot.index < 0 || slot.list != this) return;
    T* last = members_.back();
    members_[std::size_t(slot.index)] = last;
    last->drawSlot_.index = slot.index;
    members_.pop_back();
    slot.clear();
  }
  // Takes a member out of whichever list it is in; for its destructor, which needs no engine.
  static void leaveItsList(T& member) {
    if (member.drawSlot_.index >= 0) static_cast<DrawList*>(member.drawSlot_.list)->leave(member);
  }
  bool contains(const T& member) const { return member.drawSlot_.index >= 0 && member.drawSlot_.list == this; }

  std::size_t size() const { return members_.size(); }
  T* operator[](std::size_t i) const { return members_[i]; }

 private:
  std::vector<T*> members_;
};

}  // namespace bw
