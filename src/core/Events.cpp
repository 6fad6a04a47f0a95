/*
 * Keeps the listeners of each record type in a reference-counted chain, and in delegateLookup the
 * type each key was registered for. Add and remove change both together, so a key sits in one
 * chain at most. While a raise holds a chain its items stay untouched, and changes go into a copy
 * that replaceChain puts in the slot. There is no lock, so threads must not share a bus unguarded.
 */
#include "core/Events.h"

#include <algorithm>
#include <functional>
#include <typeindex>

namespace bw {

namespace eventbus {

// Mixes in every field that key equality compares. Unused op bytes are zero, so equal short
// pointers hash alike. Slot 3 with generation 5 enters as 0x0000000300000005.
std::size_t ListenerKeyHash::operator()(const ListenerKey& k) const noexcept {
  std::uint64_t words[2];
  std::memcpy(words, k.op.data(), sizeof words);
  std::size_t h = std::hash<const void*>()(k.receiver);
  auto mix = [&h](std::uint64_t v) {
    h ^= std::hash<std::uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  };
  mix((std::uint64_t(k.slot) << 32) | k.generation);
  mix(reinterpret_cast<std::uintptr_t>(k.kind));
  mix(words[0]);
  mix(words[1]);
  return h;
}

}  // namespace eventbus

namespace {

// Record types are numbered in the order they are first seen, for every bus alike.
struct TypeRegistry {
  std::unordered_map<std::type_index, std::size_t> ids;
};

TypeRegistry& registry() {
  static TypeRegistry* r = new TypeRegistry();  // never destroyed: record types outlive every bus
  return *r;
}

}  // namespace

Events* Events::instanceInternal = nullptr;

Events& Events::instance() {
  // Never destroyed, so that listeners removed during the program's shutdown still find it.
  if (instanceInternal == nullptr) instanceInternal = new Events();
  return *instanceInternal;
}

// Type ids survive this, as they live in the registry; references taken from instance() before do
// not.
void Events::resetInstance() {
  delete instanceInternal;
  instanceInternal = nullptr;
}

Events::~Events() {
  for (Chain* c : delegates)
    if (c != nullptr) release(c);
}

std::size_t Events::registerType(const std::type_info& type) {
  auto& ids = registry().ids;
  // The size is read before the insertion, so ids run 0, 1, 2 without gaps and can index
  // delegates; a known type keeps its id.
  return ids.try_emplace(std::type_index(type), ids.size()).first->second;
}

std::size_t Events::findType(const std::type_info& type) {
  const auto& ids = registry().ids;
  auto it = ids.find(std::type_index(type));
  return it == ids.end() ? ids.size() : it->second;
}

void Events::add(std::size_t type, const EventDelegate<>& del) {
  auto [entry, inserted] = delegateLookup.try_emplace(del.key(), type);
  if (!inserted) return;
  try {
    std::vector<EventDelegate<>> items;
    if (type < delegates.size() && delegates[type] != nullptr) {
      Chain* c = delegates[type];
      // A count of 1 means no raise is walking the items. At 2 or more, push_back could move them
      // under the raise's raw pointers, so a copy is made.
      if (c->refs == 1) {
        c->items.push_back(del);
        return;
      }
      items.reserve(c->items.size() + 1);
      items = c->items;
    }
    items.push_back(del);
    replaceChain(type, std::move(items));
  } catch (...) {
    // Otherwise the key would count as registered with no chain holding it, and later adds would
    // be ignored.
    delegateLookup.erase(entry);
    throw;
  }
}

void Events::remove(const ListenerKey& key) {
  auto entry = delegateLookup.find(key);
  if (entry == delegateLookup.end()) return;
  // The listener leaves the chain it was registered in; its key already names its record type.
  const std::size_t type = entry->second;
  if (type < delegates.size() && delegates[type] != nullptr) {
    Chain* c = delegates[type];
    auto sameKey = [&key](const EventDelegate<>& d) { return d.key() == key; };
    if (c->refs == 1) {
      c->items.erase(std::remove_if(c->items.begin(), c->items.end(), sameKey), c->items.end());
      if (c->items.empty()) replaceChain(type, {});
    } else {
      std::vector<EventDelegate<>> items;
      items.reserve(c->items.size());
      std::copy_if(c->items.begin(), c->items.end(), std::back_inserter(items),
                   [&](const EventDelegate<>& d) { return !sameKey(d); });
      replaceChain(type, std::move(items));
    }
  }
  // Erased last, so that a failed allocation above leaves the listener in both places.
  delegateLookup.erase(entry);
}

void Events::RemoveListener(const void* key) {
  // Only receiver and kind are set, as for a keyed callable; the other fields stay zero and match.
  ListenerKey k;
  k.receiver = key;
  k.kind = &eventbus::kKeyedCallable;
  remove(k);
}

void Events::replaceChain(std::size_t type, std::vector<EventDelegate<>> items) {
  if (type >= delegates.size()) {
    if (items.empty()) return;
    delegates.resize(type + 1, nullptr);
  }
  Chain*& slot = delegates[type];
  if (items.empty()) {
    if (slot != nullptr) release(slot);
    slot = nullptr;
    return;
  }
  if (slot != nullptr && slot->refs == 1) {
    slot->items = std::move(items);
    return;
  }
  auto fresh = std::make_unique<Chain>();
  fresh->items = std::move(items);
  if (slot != nullptr) release(slot);
  slot = fresh.release();
}

void Events::dropGoneReceivers(std::size_t type) {
  if (type >= delegates.size() || delegates[type] == nullptr) return;
  // Keys are copied out first, because remove changes or replaces the chain being walked.
  std::vector<ListenerKey> gone;
  for (const EventDelegate<>& d : delegates[type]->items)
    if (!d.receiverAlive()) gone.push_back(d.key());
  for (const ListenerKey& k : gone) remove(k);
}

// Gone receivers count until a raise drops them or they are removed.
std::size_t Events::chainSize(std::size_t type) const {
  return type < delegates.size() && delegates[type] != nullptr ? delegates[type]->items.size() : 0;
}

std::size_t Events::TypeCount() const {
  return static_cast<std::size_t>(std::count_if(delegates.begin(), delegates.end(), [](Chain* c) { return c; }));
}

}  // namespace bw
