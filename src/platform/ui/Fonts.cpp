#include "platform/ui/Fonts.h"

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <utility>

#include "platform/content/Resources.h"
#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

// Sizes change with the window; past this many open fonts the old ones are let go.
constexpr std::size_t kMaxOpen = 48;

struct State {
  bool started = false;
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  std::set<std::string> warned;
  // Files that exist but would not open, so they are not tried again every frame.
  std::set<std::string> broken;

  ~State() {
    close();
    if (started) TTF_Quit();
  }
  void close() {
    for (auto& [key, f] : open) TTF_CloseFont(f);
    open.clear();
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

TTF_Font* Fonts::get(const std::string& name, int pixelSize) {
  State& s = state();
  if (pixelSize < 1) pixelSize = 1;
  auto key = std::make_pair(name, pixelSize);
  if (auto it = s.open.find(key); it != s.open.end()) return it->second;
  auto warnOnce = [&](const std::string& message) {
    if (s.warned.insert(name).second) Log::warning(message);
  };
  if (!s.started) {
    if (TTF_Init() != 0) {
      warnOnce(std::string("Text cannot be drawn: ") + TTF_GetError());
      return nullptr;
    }
    s.started = true;
  }
  // A font that is not found is looked for again later: the content folders may not be set yet.
  std::string problem;
  Resources* resources = Resources::current();
  const auto path = resources ? resources->findFont(name, problem) : std::filesystem::path();
  if (!resources) problem = "font \"" + name + "\" not found";
  if (path.empty()) {
    warnOnce("Text font \"" + name + "\": " + problem);
    return nullptr;
  }
  if (s.broken.count(path.string())) return nullptr;
  if (s.open.size() >= kMaxOpen) s.close();
  std::string notFile;
  TTF_Font* f = RegularFile::check(path, notFile) ? TTF_OpenFont(path.string().c_str(), pixelSize) : nullptr;
  if (!f) {
    warnOnce("Text font \"" + name +
             "\" cannot be opened: " + (notFile.empty() ? std::string(TTF_GetError()) : notFile));
    s.broken.insert(path.string());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  s.open.emplace(std::move(key), f);
  return f;
}

bool Fonts::provides(TTF_Font* font, char32_t cp) { return font && TTF_GlyphIsProvided32(font, Uint32(cp)) != 0; }

void Fonts::closeAll() {
  state().close();
  state().warned.clear();
  state().broken.clear();
}

std::size_t Fonts::openCount() { return state().open.size(); }

}  // namespace bw
