#include "app/Program.h"
#ifdef __EMSCRIPTEN__
#include "platform/io/Log.h"
#include "platform/web/BrowserPage.h"
#endif

int main(int argc, char** argv) {
  bw::ProgramSetup setup;
#ifdef __EMSCRIPTEN__
  // The page preloads the baked content there before the game starts.
  setup.builtInContent = "/content";
  if (bw::web::storageMissing())
    bw::Log::warning("This browser keeps nothing for the page (a private window?); settings last until it is closed");
#elif defined(BW_CONTENT_DIR)
  setup.builtInContent = BW_CONTENT_DIR;
#endif
  return bw::Program::main(argc, argv, setup);
}
