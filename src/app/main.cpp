#include <memory>
#include <random>
#include <string>

#include "app/Program.h"
#include "app/bot/Bot.h"
#ifdef __EMSCRIPTEN__
#include "platform/io/BrowserPage.h"
#include "platform/io/Log.h"
#endif

int main(int argc, char** argv) {
  bw::ProgramSetup setup;
#ifdef __EMSCRIPTEN__
  // The page preloads the baked content there before the game starts.
  setup.builtInContent = "/content";
  if (bw::web::storageMissing())
    bw::Log::warning("This browser keeps nothing for the page (a private window?); settings last until it is closed");
#endif
#ifdef BW_DEMO_CONTENT_DIR
  // The development build: the demo and test scenes, before the game's own content.
  setup.extraContent.push_back(BW_DEMO_CONTENT_DIR);
#endif
  // The bot plays from the seed of the run, so that --seed repeats its game as well as the game's
  // own chances; without one it picks as the run does (1 headless, a new one in a window).
  const auto parsed = bw::CommandLine::parse(argc, argv);
  std::uint32_t botSeed = 1;
  if (parsed.options && parsed.options->seed)
    botSeed = *parsed.options->seed;
  else if (parsed.options && !parsed.options->headless)
    botSeed = std::random_device{}();
  const float botSkill = parsed.options ? parsed.options->botSkill : 1.f;
  setup.makeBot = [botSeed, botSkill] { return std::make_unique<bw::Bot>(botSeed, std::string(), botSkill); };
  return bw::Program::main(argc, argv, setup);
}
