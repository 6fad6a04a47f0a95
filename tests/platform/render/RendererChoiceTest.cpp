/*
 * Checks how software drawing is recognised from an OpenGL renderer's name, and that opening a
 * window logs its choice of renderer with the reason. The window cases run on SDL's dummy driver,
 * so even a request for the GPU ends in software.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/io/Log.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace bw {
namespace {

TEST(RendererChoice, SoftwareGlDriversAreKnownByTheirNames) {
  const struct {
    const char* glRenderer;
    const char* mark;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "llvmpipe"},
      {"softpipe", "softpipe"},
      {"Mesa DRI swrast", "swrast"},
      {"Software Rasterizer", "Software Rasterizer"},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", ""},
      {"", ""},
  };
  // The result is the part of the name that gave the driver away, or empty for a hardware driver
  // and for an empty name.
  for (const auto& c : cases) EXPECT_EQ(Renderer::softwareGlIn(c.glRenderer), c.mark) << c.glRenderer;
}

// SDL's dummy video driver has no graphics card: whatever is asked for, the window draws in
// software, and the log says once why.
TEST(RendererChoice, AWindowSaysWhichRendererItDrawsWithAndWhy) {
  const struct {
    RendererChoice choice;
    const char* line;
  } cases[] = {
      {RendererChoice::Auto, "renderer: software (no accelerated renderer)"},
      {RendererChoice::Software, "renderer: software (asked for)"},
      {RendererChoice::Gpu, "renderer: software (no accelerated renderer)"},
  };
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Log::Capture log;
    WindowOptions options;
    options.renderer = c.choice;
    std::string error;
    auto w = Window::open(options, error);
    ASSERT_NE(w, nullptr) << error;
    EXPECT_TRUE(w->renderer().isSoftware());
    int lines = 0;
    // Searching backwards from position 0 can match only at the start, so messages that mention a
    // renderer further in are not counted.
    for (const std::string& m : log.messages())
      if (m.rfind("renderer: ", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.contains(c.line));
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace
}  // namespace bw
