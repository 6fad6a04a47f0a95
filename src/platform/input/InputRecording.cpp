/*
 * Reads, checks and writes the text form of an input recording, and converts points between window
 * pixels and reference units. read() bounds the file and hands its text to parse(), where a Parser
 * sorts each line by its first word and fills one InputRecording, stopping at the first fault. The
 * writing functions produce the same line forms the Parser accepts, so a change to one side needs
 * the matching change on the other. centredView() underlies both conversions, which keeps them
 * inverse to each other up to rounding.
 */
#include "platform/input/InputRecording.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/io/Log.h"
#include "platform/io/Screen.h"

namespace bw {

namespace {

// Splits at runs of spaces and tabs and returns no empty word, which is why callers may use
// front() on a word unchecked. The words are views into `line` and are valid only as long as its
// text.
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

// The number must fill the entire word: "12x", "+5" and a value too large for T all give nullopt,
// and so does "-1" when T is unsigned.
template <class T>
std::optional<T> whole(std::string_view s) {
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// from_chars also accepts "inf" and "nan", so the finite test is needed to keep them out of
// positions and times.
std::optional<float> finite(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A recording is plain ASCII: any other byte of it is shown escaped, never as it stands.
std::string inQuotes(std::string_view s) {
  std::string out;
  for (char ch : Log::quoted(s, 60)) {
    // Without the cast, a negative char would be sign-extended and print as more than two hex
    // digits.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// to_chars gives the shortest digits that read back as the same float, and always with a point,
// whatever the locale.
std::string number(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

struct View {
  float scale, x, y;
};

// The 9:16 view in the middle of the screen: its scale from reference units and its bottom-left.
View centredView(int width, int height) {
  // A missing size falls back to the reference size, so the scale is never 0 and toReference() can
  // divide by it.
  const float w = width > 0 ? float(width) : float(Screen::kReferenceWidth);
  const float h = height > 0 ? float(height) : float(Screen::kReferenceHeight);
  // The tighter side sets the scale. With a 1080 x 1920 reference, a 1920 x 1080 window gives
  // min(1.778, 0.5625) = 0.5625; the view is then 607.5 wide, with x = 656.25 and y = 0.
  const float s = std::min(w / float(Screen::kReferenceWidth), h / float(Screen::kReferenceHeight));
  return {s, (w - s * float(Screen::kReferenceWidth)) * 0.5f, (h - s * float(Screen::kReferenceHeight)) * 0.5f};
}

// Reads a recording line by line; the first fault ends the reading.
class Parser {
 public:
  Parser(std::string_view text, const std::string& fileName) : text_(text), file_(Log::printable(fileName)) {}

  std::optional<InputRecording> run(std::string& error) {
    // parse() can be called with text that did not come through read(), so the limit is checked
    // here as well.
    if (text_.size() > InputRecording::kMaxBytes) {
      error = file_ + ": the recording has " + std::to_string(text_.size()) + " bytes, more than the " +
              std::to_string(InputRecording::kMaxBytes) + " a recording may have";
      return std::nullopt;
    }
    std::size_t pos = 0;
    bool sawMagic = false;
    while (pos <= text_.size() && error_.empty()) {
      // The newline that ends the last line starts no line of its own.
      if (pos > 0 && pos == text_.size()) break;
      std::size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos, end - pos);
      // Files saved with CRLF line ends are accepted too.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo_;
      pos = end + 1;
      auto w = words(line);
      if (!sawMagic) {
        // A text that is empty or a single blank line leaves the loop here, so that it is reported
        // as an empty file and not as a wrong first line.
        if (w.empty() && end == text_.size()) break;
        magic(w);
        sawMagic = true;
      } else if (w.empty() || w[0].front() == '#') {
        // blank lines and comments are allowed anywhere, the end line's tail among them
      } else if (ended_) {
        fail("nothing may follow the end line, got " + inQuotes(w[0]));
      } else if (std::isdigit(static_cast<unsigned char>(w[0].front())) || w[0].front() == '-') {
        // A leading minus comes here too, so that "-3 0" is reported as a bad frame number rather
        // than as an unknown header line.
        frame(w);
      } else if (rec_.inReferenceUnits() && w[0] == "check") {
        // In version 1 the words "check" and "end" do not exist; they fall through to header(),
        // which refuses them.
        check(w);
      } else if (rec_.inReferenceUnits() && w[0] == "end") {
        if (w.size() != 1) fail("expected nothing after \"end\", got " + inQuotes(w[1]));
        ended_ = true;
      } else {
        header(w);
      }
      if (end == text_.size()) break;
    }
    if (error_.empty() && !sawMagic) fail("empty file; a recording starts with " + inQuotes(magicLine()));
    // Version 1 has no end line, so only the newer format can be recognised as cut short.
    if (error_.empty() && rec_.inReferenceUnits() && !ended_) fail("recording ends without its end line");
    if (!error_.empty()) {
      error = error_;
      return std::nullopt;
    }
    // Moves the result out, so a Parser is good for one run.
    return std::move(rec_);
  }

 private:
  static std::string magicLine() {
    return std::string(InputRecording::kMagic) + " " + std::to_string(InputRecording::kVersion);
  }

  // Keeps only the first message. It does not stop the caller, which has to return by itself;
  // run() leaves its loop once error_ is set.
  void fail(const std::string& what) {
    if (error_.empty()) error_ = file_ + ":" + std::to_string(lineNo_) + ": " + what;
  }

  // The version stored here decides how run() treats the later lines, so this has to come before
  // any of them.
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
    } else if (*v != InputRecording::kVersion && *v != InputRecording::kPixelVersion) {
      fail("version " + std::string(w[1]) + " of the format is not supported (this game reads versions " +
           std::to_string(InputRecording::kPixelVersion) + " to " + std::to_string(InputRecording::kVersion) + ")");
    } else {
      rec_.version = *v;
    }
  }

  // Header lines are accepted only until the first frame. Both are optional, in either order, and
  // a repeated one replaces the earlier value. "dt 0" is stored as 0, which stays distinct from no
  // dt at all.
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
      if (!dt || *dt < 0 || *dt > InputRecording::kMaxFrameTime) {
        fail("expected the frame time in seconds (0 to " + number(InputRecording::kMaxFrameTime) + "), got " +
             inQuotes(w[1]));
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

  // The frame number in `word`, 1 to kMaxFrame, after every frame and check before it.
  std::optional<std::int64_t> frameNumber(std::string_view word) {
    // Only the range is tested here; frame() and check() each test the order themselves.
    auto n = whole<std::int64_t>(word);
    if (!n || *n < 1 || *n > InputRecording::kMaxFrame) {
      fail("expected a frame number from 1 to " + std::to_string(InputRecording::kMaxFrame) + ", got " +
           inQuotes(word));
      return std::nullopt;
    }
    return n;
  }

  void check(const std::vector<std::string_view>& w) {
    if (w.size() != 3) {
      fail("expected a frame number and a checksum after \"check\"");
      return;
    }
    auto n = frameNumber(w[1]);
    if (!n) return;
    const std::int64_t lastCheck = rec_.checks.empty() ? 0 : rec_.checks.back().frame;
    // With frames read up to 60 and the last check at 30, a check of 31 to 60 is accepted, while
    // 30 and 61 are refused.
    if (*n > rec_.lastFrame() || *n <= lastCheck) {
      fail("the check of frame " + std::to_string(*n) +
           " must come after that frame's line and after the check of frame " + std::to_string(lastCheck));
      return;
    }
    std::uint64_t sum = 0;
    const std::string_view hex = w[2];
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), sum, 16);
    // from_chars takes no "0x" prefix: it would stop after the 0, and the end test then refuses
    // the word. The length limit holds for leading zeros too.
    if (hex.size() > 16 || ec != std::errc() || end != hex.data() + hex.size() ||
        !std::isxdigit(static_cast<unsigned char>(hex.front()))) {
      fail("expected a checksum of up to 16 hexadecimal digits, got " + inQuotes(hex));
      return;
    }
    rec_.checks.push_back({*n, sum});
  }

  // Reads number, count, positions and the optional tail, in that order. The frame is added only
  // once the complete line has been accepted.
  void frame(const std::vector<std::string_view>& w) {
    InputRecording::Frame f;
    auto n = frameNumber(w[0]);
    if (!n) return;
    // Numbers must rise but may skip: after frame 3, frame 5 is fine and frame 3 is not.
    const std::int64_t before = std::max(rec_.lastFrame(), rec_.checks.empty() ? 0 : rec_.checks.back().frame);
    if (*n <= before) {
      fail("frame " + std::to_string(*n) + " comes after frame " + std::to_string(before) +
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
    // Number and count, then two words for each touch: 2 touches need 6 words. The count was
    // limited above, so a damaged one cannot make this huge.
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
        fail("expected a position, got " + inQuotes(!x ? w[i] : w[i + 1]));
        return;
      }
      f.input.touches.push_back({*x, *y});
    }
    // Positions beyond the stated count also land here and are refused as unexpected words.
    for (std::size_t i = needed; i < w.size(); ++i) {
      // The tail words may come in either order but once each. A frameTime of 0 means that no
      // "dt=" was seen yet, which is also why a time of 0 is refused below.
      if (w[i] == "back" && !f.input.back) {
        f.input.back = true;
      } else if (w[i].starts_with("dt=") && f.frameTime == 0) {
        auto dt = finite(w[i].substr(3));
        if (!dt || *dt <= 0 || *dt > InputRecording::kMaxFrameTime) {
          fail("expected the frame's time in seconds (at most " + number(InputRecording::kMaxFrameTime) +
               ") after \"dt=\", got " + inQuotes(w[i].substr(3)));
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
  std::string file_;
  int lineNo_ = 0;
  bool ended_ = false;
  std::string error_;
  InputRecording rec_;
};

}  // namespace

std::optional<InputRecording> InputRecording::parse(std::string_view text, const std::string& fileName,
                                                    std::string& error) {
  return Parser(text, fileName).run(error);
}

std::optional<InputRecording> InputRecording::read(const std::filesystem::path& file, std::string& error) {
  const std::string name = Log::printable(file.string());
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = name + ": cannot read the recording (" + (ec ? ec.message() : std::string("no such file")) + ")";
    return std::nullopt;
  }
  // Tested before opening, because a folder has no text to read and reading a pipe could block.
  if (!std::filesystem::is_regular_file(status)) {
    error = name + ": not a regular file; a recording is a text file";
    return std::nullopt;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // A size that cannot be determined is no error: the buffer then takes the largest allowed size
  // plus one byte, and parse() refuses the text if that extra byte is filled.
  if (!ec && size > kMaxBytes) {
    error = name + ": the recording has " + std::to_string(size) + " bytes, more than the " +
            std::to_string(kMaxBytes) + " a recording may have";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = name + ": cannot read the recording";
    return std::nullopt;
  }
  // Read with a bound, in case the file grows while it is read.
  std::string text(std::size_t(ec ? kMaxBytes : size) + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // Reaching the end of the file before the buffer is full sets the stream's fail state, which is
  // the normal case here; only bad() means a real read error.
  if (in.bad()) {
    error = name + ": cannot read the recording";
    return std::nullopt;
  }
  // Cuts off the zero bytes that the read did not fill.
  text.resize(std::size_t(in.gcount()));
  // Passes the raw name, since the Parser makes it printable itself.
  return parse(text, file.string(), error);
}

// New recordings get the current version, whereas text() keeps the version of the recording it
// writes.
std::string InputRecording::headerText(float frameTime, std::uint32_t seed) {
  return std::string(kMagic) + " " + std::to_string(kVersion) + "\ndt " + number(frameTime) + "\nseed " +
         std::to_string(seed) + "\n";
}

// Pads to 16 digits, the most that check() accepts: 255 becomes 00000000000000ff. The buffer has
// room for these and the terminating zero.
std::string InputRecording::checkLine(const Check& check) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(check.checksum));
  return "check " + std::to_string(check.frame) + " " + hex + "\n";
}

std::string InputRecording::text() const {
  std::string out = std::string(kMagic) + " " + std::to_string(version) + "\n";
  if (frameTime) out += "dt " + number(*frameTime) + "\n";
  if (seed) out += "seed " + std::to_string(*seed) + "\n";
  std::size_t c = 0;
  for (const Frame& f : frames) {
    out += frameLine(f);
    // Each check follows the first frame line that reaches its number: with frames 58 and 61, a
    // check of 60 is written after 61. This relies on both lists rising. Checks beyond the last
    // frame are not written; the Parser would refuse them.
    for (; c < checks.size() && checks[c].frame <= f.number; ++c) out += checkLine(checks[c]);
  }
  if (inReferenceUnits()) out += kEndLine;
  return out;
}

std::string InputRecording::frameLine(const Frame& frame) {
  // Fingers past the most a file may hold are left out, so that what is written can be read back.
  const std::size_t count = std::min(frame.input.touches.size(), std::size_t(kMaxTouches));
  std::string line = std::to_string(frame.number) + " " + std::to_string(count);
  for (std::size_t i = 0; i < count; ++i)
    line += " " + number(frame.input.touches[i].x) + " " + number(frame.input.touches[i].y);
  if (frame.input.back) line += " back";
  // A time of 0 stands for "not given" and is left out, since the Parser refuses "dt=0".
  if (frame.frameTime > 0) line += " dt=" + number(frame.frameTime);
  line += '\n';
  return line;
}

// In a 1920 x 1080 window the centre (960, 540) becomes ((960 - 656.25) / 0.5625, 540 / 0.5625) =
// (540, 960). Points in the bars are not clamped: they come out below 0 or beyond the reference
// size.
Vector2 InputRecording::toReference(Vector2 screen, int width, int height) {
  const View v = centredView(width, height);
  return {(screen.x - v.x) / v.scale, (screen.y - v.y) / v.scale};
}

// Given another window size, this moves a recorded touch to the same spot of that window's view:
// (540, 960) lands on (270, 480) in a 540 x 960 window.
Vector2 InputRecording::fromReference(Vector2 reference, int width, int height) {
  const View v = centredView(width, height);
  return {v.x + reference.x * v.scale, v.y + reference.y * v.scale};
}

}  // namespace bw
