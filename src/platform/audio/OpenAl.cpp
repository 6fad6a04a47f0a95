/*
 * Fills a table of OpenAL function pointers, from linked symbols under Emscripten and through
 * dlopen and dlsym elsewhere. load() does this once and keeps the outcome, table or error text,
 * behind state(); loaded() only looks at it. The table is kept only when each call was found, so
 * callers need no null checks on its members.
 */
#include "platform/audio/OpenAl.h"

#include <optional>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace bw {

namespace {

struct Loaded {
  std::optional<OpenAl> table;
  std::string error;
};

#ifdef __EMSCRIPTEN__

Loaded loadTable() {
  OpenAl t{};
#define BW_OPENAL_LINKED(name) t.name = &::name;
  BW_OPENAL_CALLS(BW_OPENAL_LINKED)
#undef BW_OPENAL_LINKED
  return {t, {}};
}

#else

constexpr const char* kLibrary = "libopenal.so.1";

Loaded loadTable() {
  // Never closed: its own exit handlers run after ours.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    return {std::nullopt, std::string("cannot open ") + kLibrary + (why ? std::string(": ") + why : std::string())};
  }
  OpenAl t{};
  std::string missing;
// Goes on after a missing name so that the error lists all of them.
#define BW_OPENAL_RESOLVE(name)                                       \
  t.name = reinterpret_cast<decltype(t.name)>(dlsym(library, #name)); \
  if (!t.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
  BW_OPENAL_CALLS(BW_OPENAL_RESOLVE)
#undef BW_OPENAL_RESOLVE
  if (!missing.empty()) return {std::nullopt, std::string(kLibrary) + " lacks " + missing};
  return {t, {}};
}

#endif

// Never destroyed, like the library it describes.
Loaded*& state() {
  static Loaded* loaded = nullptr;
  return loaded;
}

}  // namespace

const OpenAl* OpenAl::load(std::string& error) {
  Loaded*& s = state();
  // A failure is stored as well, so the library is not tried again.
  if (!s) s = new Loaded(loadTable());
  error = s->error;
  return s->table ? &*s->table : nullptr;
}

const OpenAl* OpenAl::loaded() {
  const Loaded* s = state();
  return s && s->table ? &*s->table : nullptr;
}

}  // namespace bw
