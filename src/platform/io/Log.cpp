/*
 * Passes each message to up to three places: the live captures, a list of kept problems and
 * stderr. Captures form a linked stack through their outer_ pointers, and write() walks it from
 * the innermost outwards before it decides whether to print. The threshold, the problem list and
 * the top of the stack are shared by the whole process.
 */
#include "platform/io/Log.h"

#include <algorithm>
#include <cstdio>

namespace bw {

namespace {
LogLevel gThreshold = LogLevel::Info;
std::vector<LogEntry> gProblems;
}  // namespace

// Returns a reference to the pointer itself, so a Capture can push and pop itself by assigning
// through it.
Log::Capture*& Log::top() {
  static Capture* current = nullptr;
  return current;
}

void Log::write(LogLevel level, std::string_view message) {
  bool quiet = false;
  for (Capture* c = top(); c; c = c->outer_) {
    c->entries_.push_back({level, std::string(message)});
    // One quiet capture at any depth silences stderr, even when a capture nested inside it is not
    // quiet.
    quiet = quiet || c->quiet_;
  }
  if (level >= LogLevel::Warning) {
    // Once 10000 are held the earliest stay and later ones are dropped, which bounds memory.
    if (gProblems.size() < 10000) gProblems.push_back({level, std::string(message)});
  }
  if (!quiet && level >= gThreshold) {
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
  }
}

std::string Log::quoted(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  // The limit counts input bytes, before escaping: 200 bytes of \x01 give 800 characters between
  // the quotes.
  const std::size_t n = std::min(text.size(), limit);
  for (std::size_t i = 0; i < n; ++i) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the c < 0x20 test
    // below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  out += '"';
  if (n < text.size()) out += "...";
  return out;
}

std::string Log::printable(std::string_view text, std::size_t limit) {
  const bool plain = text.size() <= limit && std::none_of(text.begin(), text.end(), [](char ch) {
                       const auto c = static_cast<unsigned char>(ch);
                       return c < 0x20 || c == 0x7f || c == '"';
                     });
  return plain ? std::string(text) : quoted(text, limit);
}

const char* Log::levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::setThreshold(LogLevel level) { gThreshold = level; }
LogLevel Log::threshold() { return gThreshold; }
const std::vector<LogEntry>& Log::problems() { return gProblems; }
void Log::clearProblems() { gProblems.clear(); }
void Log::reset() {
  gThreshold = LogLevel::Info;
  gProblems.clear();
}

// outer_ must read top() before the body overwrites it.
Log::Capture::Capture(bool quiet) : quiet_(quiet), outer_(top()) { top() = this; }

Log::Capture::~Capture() {
  // Captures are scoped, so the innermost one is always the one going away.
  top() = outer_;
}

std::vector<std::string> Log::Capture::messages(LogLevel atLeast) const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level >= atLeast) out.push_back(e.message);
  return out;
}

// Counts this exact level, whereas messages() takes it as a minimum.
int Log::Capture::count(LogLevel level) const {
  int n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

bool Log::Capture::contains(std::string_view text) const {
  for (auto& e : entries_)
    if (e.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace bw
