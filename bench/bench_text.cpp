// Laying out and drawing one text label into its picture: an ordinary label in three scripts, and
// texts far beyond what a label shows (100,000 characters, a megabyte, a letter under 100,000
// accents), which the label's bounds keep to a cost of the same order.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/content/Resources.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/TextShaper.h"

namespace bw {
namespace {

// `n` copies of `s`.
std::string times(std::size_t n, const std::string& s) {
  std::string out;
  while (n-- > 0) out.append(s);
  return out;
}

void drawLabel(benchmark::State& state, const std::string& text, int wrapWidth) {
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  Log::Capture quiet;
  TextStyle style;
  style.pixelSize = 40;
  for (auto _ : state) {
    const TextLayout layout = TextShaper::layout(text, style, wrapWidth);
    auto picture = TextShaper::render(layout, style);
    if (!picture) state.SkipWithError("nothing drawn");
    benchmark::DoNotOptimize(picture);
  }
  state.counters["bytes"] = double(text.size());
}

void BM_TextLabel(benchmark::State& state) { drawLabel(state, "Score 120 மதிப்பெண் अंक", 0); }
BENCHMARK(BM_TextLabel)->Unit(benchmark::kMillisecond);

void BM_TextLabel100kCharacters(benchmark::State& state) { drawLabel(state, std::string(100000, 'w'), 0); }
BENCHMARK(BM_TextLabel100kCharacters)->Unit(benchmark::kMillisecond);

void BM_TextLabelMegabyteWrapped(benchmark::State& state) {
  drawLabel(state, times((1 << 20) / 12, "bubble wake "), 800);
}
BENCHMARK(BM_TextLabelMegabyteWrapped)->Unit(benchmark::kMillisecond);

void BM_TextLabelLetterUnder100kMarks(benchmark::State& state) { drawLabel(state, "a" + times(100000, "\xCC\x81"), 0); }
BENCHMARK(BM_TextLabelLetterUnder100kMarks)->Unit(benchmark::kMillisecond);

// The most a label lays out: 4,096 one-letter words wrapped on a wide line, each line shaped again
// as it grows.
void BM_TextLabelManyShortWordsWrapped(benchmark::State& state) { drawLabel(state, times(2048, "a "), 4000); }
BENCHMARK(BM_TextLabelManyShortWordsWrapped)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
