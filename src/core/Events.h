#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/GameEvent.h"
#include "platform/scene/Object.h"

namespace bw {

class Events;

namespace eventbus {

// Who listens and with which operation. Two listeners with equal keys are the same listener.
struct ListenerKey {
  // Slot and generation of a receiver that is a scene object or component, slot 0 for other
  // receivers (no object holds it): a new object that happens to reuse a dead one's address is a
  // different listener. Kept as two words so a delivery reads each without unpacking.
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  // The bytes of the member or function pointer.
  std::array<unsigned char, 16> op{};
  // The receiving object, the key a callable was registered with, or null for a free function.
  const void* receiver = nullptr;
  // The receiver's class for member operations, or which kind of listener this is.
  const void* kind = nullptr;

  bool operator==(const ListenerKey&) const = default;
};

struct ListenerKeyHash {
  std::size_t operator()(const ListenerKey& k) const noexcept;
};

template <class T = void>
class EventDelegate;

// The untyped listener kept in a chain: it takes any record and hands it on as the type it was
// registered for.
template <>
class EventDelegate<void> {
 public:
  // Delivers `e`. False when the receiver no longer exists; nothing is called then.
  bool operator()(const GameEvent& e) const {
    bool gone = false;
    invoke_(this, this + 1, e, gone);
    return !gone;
  }
  const ListenerKey& key() const { return key_; }
  // False once a scene-object receiver is gone.
  bool receiverAlive() const { return key_.slot == 0 || alive(*this); }

 protected:
  friend class bw::Events;

  // Delivers to `first` and the listeners after it that share its thunk (the same kind of receiver,
  // operation form and record), up to `end`, and returns where the next kind starts. A chain of
  // listeners of one kind (the common case: every villager, every spell meter) is then one loop
  // with one indirect call per listener instead of two. Sets `gone` when a receiver was gone.
  using Invoke = const EventDelegate* (*)(const EventDelegate* first, const EventDelegate* end, const GameEvent& e,
                                          bool& gone);
  EventDelegate() = default;

  // Chains hold listeners as this untyped base, so the typed calls below read them through it.
  template <class Fn>
  static Fn storedOp(const EventDelegate& d) {
    Fn fn;
    std::memcpy(static_cast<void*>(&fn), d.key_.op.data(), sizeof fn);
    return fn;
  }
  static void* targetOf(const EventDelegate& d) { return d.target_; }
  static Invoke invokeOf(const EventDelegate& d) { return d.invoke_; }
  // Tracked keys take their slot and generation from a live object when they are made.
  static bool alive(const EventDelegate& d) { return Object::handedOutAlive(d.key_.slot, d.key_.generation); }

  Invoke invoke_ = nullptr;
  void* target_ = nullptr;
  ListenerKey key_;
  // Keeps a registered callable alive while any chain holds it.
  std::shared_ptr<void> holder_;
};

template <class R>
inline constexpr char kReceiverClass = 0;
inline constexpr char kFreeFunction = 0;
inline constexpr char kKeyedCallable = 0;

template <class Op>
struct MemberOpTraits;
template <class R, class T>
struct MemberOpTraits<void (R::*)(const T&)> {
  using Receiver = R;
  using Record = T;
};

// A typed listener: one receiver and one of its operations, taking a T. Equal when receiver and
// operation are the same, so one built anew stands for the one registered earlier.
template <class T>
class EventDelegate : public EventDelegate<void> {
  static_assert(std::is_base_of_v<GameEvent, T>, "listeners take game event records");

 public:
  // A member operation of a receiver object.
  template <class C, class R>
  requires std::is_base_of_v<R, C> EventDelegate(C* receiver, void (R::*op)(const T&)) {
    bindMember<R>(receiver, op);
    invoke_ = &callMember<R, std::is_base_of_v<Object, C>>;
  }

  // A free function; it is its own identity.
  explicit EventDelegate(void (*fn)(const T&)) {
    static_assert(sizeof fn <= sizeof key_.op);
    if (fn == nullptr) throw std::invalid_argument("event listener without a function");
    key_.kind = &kFreeFunction;
    std::memcpy(key_.op.data(), static_cast<const void*>(&fn), sizeof fn);
    invoke_ = &callFunction;
  }

  // Any callable, identified by `key` alone (the same key registered twice is one listener).
  template <class F>
  requires std::is_invocable_v<F&, const T&> EventDelegate(const void* key, F&& fn) {
    using Stored = std::decay_t<F>;
    auto stored = std::make_shared<Stored>(std::forward<F>(fn));
    target_ = stored.get();
    holder_ = std::move(stored);
    key_.receiver = key;
    key_.kind = &kKeyedCallable;
    invoke_ = &callStored<Stored>;
  }

  // A member operation known at compile time: the same identity as the run-time form, with one
  // indirect call less per delivery.
  template <auto Op, class C>
  static EventDelegate Bind(C* receiver) {
    using R = typename MemberOpTraits<decltype(Op)>::Receiver;
    static_assert(std::is_same_v<typename MemberOpTraits<decltype(Op)>::Record, T>);
    EventDelegate d;
    d.template bindMember<R>(receiver, Op);
    d.invoke_ = &callBound<Op, R, std::is_base_of_v<Object, C>>;
    return d;
  }

  bool operator==(const EventDelegate& other) const { return key_ == other.key_; }

 private:
  EventDelegate() = default;

  template <class R, class C>
  void bindMember(C* receiver, void (R::*op)(const T&)) {
    static_assert(sizeof op <= sizeof key_.op);
    if (receiver == nullptr || op == nullptr)
      throw std::invalid_argument("event listener without receiver or operation");
    R* r = receiver;
    target_ = r;
    key_.receiver = r;
    key_.kind = &kReceiverClass<R>;
    std::memcpy(key_.op.data(), static_cast<const void*>(&op), sizeof op);
    if constexpr (std::is_base_of_v<Object, C>) {
      const Object* o = receiver;
      key_.slot = o->handleSlot();
      key_.generation = o->handleGeneration();
    }
  }

  using Base = EventDelegate<void>;

  // Runs `deliver` on `d` and on the listeners after it whose thunk is `Self`.
  template <Invoke Self, class Deliver>
  static const Base* run(const Base* d, const Base* end, Deliver deliver) {
    do deliver(*d);
    while (++d != end && invokeOf(*d) == Self);
    return d;
  }

  template <class R, bool Tracked>
  static const Base* callMember(const Base* first, const Base* end, const GameEvent& e, bool& gone) {
    return run<&callMember<R, Tracked>>(first, end, [&](const Base& d) {
      if constexpr (Tracked) {
        if (!alive(d)) [[unlikely]] {
          gone = true;
          return;
        }
      }
      auto op = storedOp<void (R::*)(const T&)>(d);
      (static_cast<R*>(targetOf(d))->*op)(static_cast<const T&>(e));
    });
  }

  template <auto Op, class R, bool Tracked>
  static const Base* callBound(const Base* first, const Base* end, const GameEvent& e, bool& gone) {
    return run<&callBound<Op, R, Tracked>>(first, end, [&](const Base& d) {
      if constexpr (Tracked) {
        if (!alive(d)) [[unlikely]] {
          gone = true;
          return;
        }
      }
      (static_cast<R*>(targetOf(d))->*Op)(static_cast<const T&>(e));
    });
  }

  static const Base* callFunction(const Base* first, const Base* end, const GameEvent& e, bool& /*gone*/) {
    return run<&callFunction>(first, end,
                              [&](const Base& d) { storedOp<void (*)(const T&)>(d)(static_cast<const T&>(e)); });
  }

  template <class F>
  static const Base* callStored(const Base* first, const Base* end, const GameEvent& e, bool& /*gone*/) {
    return run<&callStored<F>>(first, end,
                               [&](const Base& d) { (*static_cast<F*>(targetOf(d)))(static_cast<const T&>(e)); });
  }
};

}  // namespace eventbus

// The game's publish/subscribe hub. A record raised here goes at once, inside Raise, to every
// listener registered for its exact type, in order of registration. A raise keeps calling the chain
// of listeners it started with: one added meanwhile is first called by the next raise, one removed
// meanwhile is still called if it had not been reached yet. A listener whose receiver (a scene
// object or component) no longer exists is skipped and dropped.
class Events {
 public:
  template <class T = void>
  using EventDelegate = eventbus::EventDelegate<T>;
  using ListenerKey = eventbus::ListenerKey;

  // The one bus of the game, made on first use and kept until the process ends.
  static Events& instance();
  // Drops the game's bus with every listener on it; the next instance() makes a fresh one.
  static void resetInstance();

  // A bus of its own; the game only ever uses instance(), tests and benchmarks make their own.
  Events() = default;
  ~Events();
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;

  // Registers `del` for records of exact type T. A listener equal to one already registered is
  // ignored, whatever type it was registered for.
  template <class T>
  void AddListener(const EventDelegate<T>& del) {
    add(typeIdOf<T>(), del);
  }
  // Unregisters the listener equal to `del`; one that is not registered is ignored.
  template <class T>
  void RemoveListener(const EventDelegate<T>& del) {
    remove(del.key());
  }

  template <class C, class R, class T>
  void AddListener(C* receiver, void (R::*op)(const T&)) {
    AddListener(EventDelegate<T>(receiver, op));
  }
  template <class C, class R, class T>
  void RemoveListener(C* receiver, void (R::*op)(const T&)) {
    RemoveListener(EventDelegate<T>(receiver, op));
  }
  template <auto Op, class C>
  void AddListener(C* receiver) {
    using T = typename eventbus::MemberOpTraits<decltype(Op)>::Record;
    AddListener(EventDelegate<T>::template Bind<Op>(receiver));
  }
  template <auto Op, class C>
  void RemoveListener(C* receiver) {
    using T = typename eventbus::MemberOpTraits<decltype(Op)>::Record;
    RemoveListener(EventDelegate<T>::template Bind<Op>(receiver));
  }
  template <class T>
  void AddListener(void (*fn)(const T&)) {
    AddListener(EventDelegate<T>(fn));
  }
  template <class T>
  void RemoveListener(void (*fn)(const T&)) {
    RemoveListener(EventDelegate<T>(fn));
  }
  template <class T, class F>
  void AddListener(const void* key, F&& fn) {
    AddListener(EventDelegate<T>(key, std::forward<F>(fn)));
  }
  // Removes the callable registered with `key`.
  void RemoveListener(const void* key);

  // Delivers `e` to the listeners of its exact type (a listener for a base type hears nothing).
  // A listener that throws stops the delivery of this record and the exception reaches the caller.
  template <class T>
  void Raise(const T& e) {
    static_assert(std::is_base_of_v<GameEvent, T>, "only game event records are raised");
    const std::size_t type = exactTypeOf(e);
    if (type >= delegates.size() || delegates[type] == nullptr) return;
    Hold hold(delegates[type]);
    bool receiverGone = false;
    const EventDelegate<>* d = hold.chain->items.data();
    const EventDelegate<>* const end = d + hold.chain->items.size();
    while (d != end) d = d->invoke_(d, end, e, receiverGone);
    if (receiverGone) dropGoneReceivers(type);
  }

  // Number of listeners registered for exact type T.
  template <class T>
  std::size_t ListenerCount() const {
    return chainSize(typeIdOf<T>());
  }
  // Number of record types that have listeners; a type whose last listener left has no entry.
  std::size_t TypeCount() const;

 private:
  // A chain is a value: once a raise holds it, adding or removing makes a new one. refs counts the
  // bus's own reference and every raise in progress.
  struct Chain {
    std::size_t refs = 1;
    std::vector<EventDelegate<>> items;
  };
  struct Hold {
    explicit Hold(Chain* c) : chain(c) { ++chain->refs; }
    ~Hold() { release(chain); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    Chain* chain;
  };

  template <class T>
  static std::size_t typeIdOf() {
    static const std::size_t id = registerType(typeid(T));
    return id;
  }
  template <class T>
  static std::size_t exactTypeOf(const T& e) {
    if constexpr (std::is_final_v<T>) {
      return typeIdOf<T>();
    } else {
      if (typeid(e) == typeid(T)) return typeIdOf<T>();
      return findType(typeid(e));
    }
  }
  static std::size_t registerType(const std::type_info& type);
  // The id of a type, or one past every id when it was never registered (so it has no chain).
  static std::size_t findType(const std::type_info& type);
  static void release(Chain* chain) {
    if (--chain->refs == 0) delete chain;
  }

  void add(std::size_t type, const EventDelegate<>& del);
  void remove(const ListenerKey& key);
  // Stores `items` as the chain of `type` (none when empty), reusing the chain when no raise holds it.
  void replaceChain(std::size_t type, std::vector<EventDelegate<>> items);
  void dropGoneReceivers(std::size_t type);
  std::size_t chainSize(std::size_t type) const;

  static Events* instanceInternal;
  // Indexed by record type id; null where the type has no listeners.
  std::vector<Chain*> delegates;
  // Every registered listener and the record type whose chain holds it.
  std::unordered_map<ListenerKey, std::size_t, eventbus::ListenerKeyHash> delegateLookup;
};

}  // namespace bw
