// Feeds arbitrary bytes to the input recording reader as if they were a --replay file.
// Whatever the text holds, reading must not crash; whatever was read must write out as a text
// that reads back as the same recording, and write out again to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/input/InputRecording.h"

namespace {

void check(bool ok, const char* what, const std::string& detail = {}) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_recording: %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto first = bw::InputRecording::parse(text, "fuzz.rec", error);
  if (!first) {
    check(error.rfind("fuzz.rec:", 0) == 0, "an error that does not name the file and line", error);
    for (char c : error) check(static_cast<unsigned char>(c) < 0x80, "an error that shows a byte outside ASCII", error);
    return 0;
  }
  check(error.empty(), "an error beside a recording", error);
  check(first->lastFrame() <= bw::InputRecording::kMaxFrame, "a frame number past the bound");
  for (const auto& c : first->checks) check(c.frame <= bw::InputRecording::kMaxFrame, "a check past the bound");

  const std::string written = first->text();
  auto second = bw::InputRecording::parse(written, "written.rec", error);
  check(bool(second), "what was written does not read back", error + "\n" + written);
  check(*second == *first, "a recording changed through a write and read", written);
  check(second->text() == written, "writing the same recording twice gave two texts", written);
  return 0;
}
