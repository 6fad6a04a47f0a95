#include "platform/input/InputRecording.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace bw {

namespace {

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

template <class T>
std::optional<T> whole(std::string_view s) {
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> finite(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string number(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Reads a recording line by line; the first fault ends the reading.
class Parser {
 public:
  Parser(std::string_view text, const std::string& fileName) : text_(text), file_(fileName) {}

  std::optional<InputRecording> run(std::string& error) {
    std::size_t pos = 0;
    bool sawMagic = false;
    while (pos <= text_.size() && error_.empty()) {
      std::size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo_;
      pos = end + 1;
      auto w = words(line);
      if (!sawMagic) {
        if (w.empty() && end == text_.size()) break;
        magic(w);
        sawMagic = true;
      } else if (w.empty() || w[0].front() == '#') {
        continue;
      } else if (std::isdigit(static_cast<unsigned char>(w[0].front())) || w[0].front() == '-') {
        frame(w);
      } else {
        header(w);
      }
      if (end == text_.size()) break;
    }
    if (error_.empty() && !sawMagic) fail("empty file; a recording starts with " + inQuotes(magicLine()));
    if (!error_.empty()) {
      error = error_;
      return std::nullopt;
    }
    return std::move(rec_);
  }

 private:
  static std::string magicLine() {
    return std::string(InputRecording::kMagic) + " " + std::to_string(InputRecording::kVersion);
  }

  void fail(const std::string& what) {
    if (error_.empty()) error_ = file_ + ":" + std::to_string(lineNo_) + ": " + what;
  }

  void magic(const std::vector<std::string_view>& w) {
    if (w.empty() || w[0] != InputRecording::kMagic) {
      fail("not an input recording: the first line should be " + inQuotes(magicLine()));
      return;
    }
    if (w.size() != 2) {
      fail("expected the format's version after " + inQuotes(InputRecording::kMagic));
      return;
    }
    auto v = whole<int>(w[1]);
    if (!v) {
      fail("expected the format's version, got " + inQuotes(w[1]));
    } else if (*v != InputRecording::kVersion) {
      fail("version " + std::string(w[1]) + " of the format is not supported (this game reads version " +
           std::to_string(InputRecording::kVersion) + ")");
    }
  }

  void header(const std::vector<std::string_view>& w) {
    if (!rec_.frames.empty()) {
      fail("expected a frame line (frame number, count, positions), got " + inQuotes(w[0]));
      return;
    }
    if (w[0] != "dt" && w[0] != "seed") {
      fail("unknown header line " + inQuotes(w[0]) + " (a recording's header has \"dt\" and \"seed\")");
      return;
    }
    if (w.size() != 2) {
      fail("expected one value after " + inQuotes(w[0]));
      return;
    }
    if (w[0] == "dt") {
      auto dt = finite(w[1]);
      if (!dt || *dt < 0) {
        fail("expected the frame time in seconds (0 or more), got " + inQuotes(w[1]));
        return;
      }
      rec_.frameTime = *dt;
    } else {
      auto s = whole<std::uint32_t>(w[1]);
      if (!s) {
        fail("expected a seed from 0 to 4294967295, got " + inQuotes(w[1]));
        return;
      }
      rec_.seed = *s;
    }
  }

  void frame(const std::vector<std::string_view>& w) {
    InputRecording::Frame f;
    auto n = whole<std::int64_t>(w[0]);
    if (!n || *n < 1) {
      fail("expected a frame number of 1 or more, got " + inQuotes(w[0]));
      return;
    }
    if (*n <= rec_.lastFrame()) {
      fail("frame " + std::to_string(*n) + " comes after frame " + std::to_string(rec_.lastFrame()) +
           "; frame numbers must rise");
      return;
    }
    f.number = *n;
    if (w.size() < 2) {
      fail("expected the number of touches after the frame number");
      return;
    }
    auto count = whole<int>(w[1]);
    if (!count || *count < 0 || *count > InputRecording::kMaxTouches) {
      fail("expected the number of touches (0 to " + std::to_string(InputRecording::kMaxTouches) + "), got " +
           inQuotes(w[1]));
      return;
    }
    const std::size_t needed = 2 + std::size_t(*count) * 2;
    if (w.size() < needed) {
      fail("frame " + std::to_string(*n) + " has " + std::to_string(*count) + " touches but " +
           std::to_string((w.size() - 2) / 2) + " positions");
      return;
    }
    for (std::size_t i = 2; i < needed; i += 2) {
      auto x = finite(w[i]);
      auto y = finite(w[i + 1]);
      if (!x || !y) {
        fail("expected a position in pixels, got " + inQuotes(!x ? w[i] : w[i + 1]));
        return;
      }
      f.input.touches.push_back({*x, *y});
    }
    for (std::size_t i = needed; i < w.size(); ++i) {
      if (w[i] == "back" && !f.input.back) {
        f.input.back = true;
      } else if (w[i].starts_with("dt=") && f.frameTime == 0) {
        auto dt = finite(w[i].substr(3));
        if (!dt || *dt <= 0) {
          fail("expected the frame's time in seconds after \"dt=\", got " + inQuotes(w[i].substr(3)));
          return;
        }
        f.frameTime = *dt;
      } else {
        fail("unexpected " + inQuotes(w[i]) +
             " after the positions (a frame may end with \"back\" and \"dt=<seconds>\")");
        return;
      }
    }
    rec_.frames.push_back(std::move(f));
  }

  std::string_view text_;
  const std::string& file_;
  int lineNo_ = 0;
  std::string error_;
  InputRecording rec_;
};

}  // namespace

std::optional<InputRecording> InputRecording::parse(std::string_view text, const std::string& fileName,
                                                    std::string& error) {
  return Parser(text, fileName).run(error);
}

std::optional<InputRecording> InputRecording::read(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the recording";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = file.string() + ": cannot read the recording";
    return std::nullopt;
  }
  return parse(text.str(), file.string(), error);
}

std::string InputRecording::headerText(float frameTime, std::uint32_t seed) {
  return std::string(kMagic) + " " + std::to_string(kVersion) + "\ndt " + number(frameTime) + "\nseed " +
         std::to_string(seed) + "\n";
}

std::string InputRecording::frameLine(const Frame& frame) {
  // Fingers past the most a file may hold are left out, so that what is written can be read back.
  const std::size_t count = std::min(frame.input.touches.size(), std::size_t(kMaxTouches));
  std::string line = std::to_string(frame.number) + " " + std::to_string(count);
  for (std::size_t i = 0; i < count; ++i)
    line += " " + number(frame.input.touches[i].x) + " " + number(frame.input.touches[i].y);
  if (frame.input.back) line += " back";
  if (frame.frameTime > 0) line += " dt=" + number(frame.frameTime);
  line += '\n';
  return line;
}

}  // namespace bw
