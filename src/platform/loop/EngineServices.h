#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace bw {

// What the parts above the frame loop keep once per engine (the draw lists of each component kind,
// the screen), one value of each type, made on first use and gone with the engine. Two engines in
// one process share none of it. Each type gets its slot number once, so a lookup is an index.
class EngineServices {
 public:
  EngineServices() = default;
  EngineServices(const EngineServices&) = delete;
  EngineServices& operator=(const EngineServices&) = delete;

  template <class T>
  T& get() {
    const std::size_t slot = slotOf<T>();
    if (slot >= held_.size()) held_.resize(slot + 1);
    std::unique_ptr<Held>& held = held_[slot];
    if (!held) held = std::make_unique<Holder<T>>();
    return static_cast<Holder<T>&>(*held).value;
  }

 private:
  struct Held {
    virtual ~Held() = default;
  };
  template <class T>
  struct Holder : Held {
    T value;
  };

  static std::size_t newSlot();
  template <class T>
  static std::size_t slotOf() {
    static const std::size_t slot = newSlot();
    return slot;
  }

  std::vector<std::unique_ptr<Held>> held_;
};

}  // namespace bw
