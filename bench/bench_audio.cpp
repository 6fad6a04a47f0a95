// The menu music's first play: what it costs to go from a loaded clip to its first mixed frame,
// streamed from its file against decoded whole, and what each holds in memory while it plays.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/io/Log.h"

namespace {

using namespace bw;

const std::filesystem::path kMenuTheme = std::filesystem::path(BW_CONTENT_DIR) / "audio/Music/menu-theme.ogg";

// One frame of the game at 60 frames a second.
constexpr std::int64_t kFrameSamples = 735;

void firstFrame(benchmark::State& state, bool streamed) {
  Log::Capture quiet;
  std::vector<float> out(kFrameSamples * 2);
  std::size_t held = 0;
  for (auto _ : state) {
    auto clip = AudioClip::load(kMenuTheme);
    if (!clip) {
      state.SkipWithError("the menu music is not baked");
      return;
    }
    SoftwareMixer mixer(44100);
    const unsigned v = mixer.newVoice();
    if (streamed) {
      auto stream = clip->openStream();
      mixer.setSamples(v, {nullptr, clip->channels(), clip->sampleRate(), stream});
      held = stream ? stream->heldBytes() : 0;
    } else {
      auto samples = clip->samples();
      mixer.setSamples(v, {samples, clip->channels(), clip->sampleRate(), nullptr});
      held = samples ? samples->size() * sizeof(std::int16_t) : 0;
    }
    mixer.play(v);
    mixer.mix(out.data(), kFrameSamples);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["held_bytes"] = double(held);
}

void BM_MenuMusicFirstFrameStreamed(benchmark::State& state) { firstFrame(state, true); }
void BM_MenuMusicFirstFrameDecodedWhole(benchmark::State& state) { firstFrame(state, false); }

BENCHMARK(BM_MenuMusicFirstFrameStreamed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuMusicFirstFrameDecodedWhole)->Unit(benchmark::kMillisecond);

}  // namespace
