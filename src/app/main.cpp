#include "app/Program.h"

int main(int argc, char** argv) {
  bw::ProgramSetup setup;
#ifdef BW_CONTENT_DIR
  setup.builtInContent = BW_CONTENT_DIR;
#endif
  return bw::Program::main(argc, argv, setup);
}
