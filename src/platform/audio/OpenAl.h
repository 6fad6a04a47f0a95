#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace bw {

// Every OpenAL call the sound card output makes.
#define BW_OPENAL_CALLS(X) \
  X(alcOpenDevice)         \
  X(alcCloseDevice)        \
  X(alcCreateContext)      \
  X(alcDestroyContext)     \
  X(alcMakeContextCurrent) \
  X(alcGetCurrentContext)  \
  X(alcGetString)          \
  X(alcGetIntegerv)        \
  X(alcIsExtensionPresent) \
  X(alcGetProcAddress)     \
  X(alGetError)            \
  X(alDistanceModel)       \
  X(alListenerf)           \
  X(alGenSources)          \
  X(alSourcei)             \
  X(alSourcef)             \
  X(alSource3f)            \
  X(alGetSourcei)          \
  X(alSourcePlay)          \
  X(alSourceStop)          \
  X(alGenBuffers)          \
  X(alDeleteBuffers)       \
  X(alBufferData)

// Those calls, looked up when a shown window first asks for sound. On the desktop the library is
// opened then and not before: Debian's libopenal links sound server clients, which a headless run or
// a test must never map. The browser's OpenAL is linked into the page and only named here.
struct OpenAl {
#define BW_OPENAL_MEMBER(name) decltype(&::name) name;
  BW_OPENAL_CALLS(BW_OPENAL_MEMBER)
#undef BW_OPENAL_MEMBER

  // The table, loaded on the first call and kept until the process ends; null with `error` set
  // when the library or one of its calls is missing (each later call gives the same answer).
  static const OpenAl* load(std::string& error);
  // The table if an earlier load succeeded, else null; never loads anything.
  static const OpenAl* loaded();
};

}  // namespace bw
