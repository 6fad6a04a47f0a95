#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "app/CommandLine.h"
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
  for (const auto& c : cases) EXPECT_EQ(Renderer::softwareGlIn(c.glRenderer), c.mark) << c.glRenderer;
}

TEST(RendererChoice, TheCommandLineNamesIt) {
  const struct {
    const char* value;
    RendererChoice choice;
  } good[] = {{"auto", RendererChoice::Auto}, {"software", RendererChoice::Software}, {"gpu", RendererChoice::Gpu}};
  for (const auto& c : good) {
    auto parsed = CommandLine::parse({"--renderer", c.value});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(Renderer::choiceNamed(parsed.options->renderer), c.choice) << c.value;
  }
  auto unset = CommandLine::parse(std::vector<std::string>{});
  ASSERT_TRUE(unset.options);
  EXPECT_EQ(Renderer::choiceNamed(unset.options->renderer), RendererChoice::Auto);
  auto bad = CommandLine::parse({"--renderer", "opengl"});
  EXPECT_FALSE(bad.options);
  EXPECT_NE(bad.error.find("--renderer expects auto, software or gpu"), std::string::npos) << bad.error;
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
    for (const std::string& m : log.messages())
      if (m.rfind("renderer: ", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.contains(c.line));
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace
}  // namespace bw
