#include "platform/json/ContentDocument.h"

#include <algorithm>
#include <optional>

#include "platform/json/ContentSax.h"

namespace bw {

std::string parseMessage(const std::exception& e) {
  // Drop the library's "[json.exception.parse_error.101] " prefix: the rest says where and what.
  std::string what = e.what();
  if (what.rfind("[json.exception.", 0) == 0) {
    auto close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  return what;
}

namespace {

// The JSON library takes a NUL byte for the end of the text, so a file with one would be read only
// up to it, and a slice of it differently from the whole: such a file is malformed as it stands.
std::optional<std::string> nulByteError(std::string_view text) {
  std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t line = 1 + std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
  std::size_t lineStart = text.rfind('\n', at);
  std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
         ": a NUL byte, which a content file may not hold";
}

}  // namespace

bool ContentDocument::parse(std::string_view text, std::string& error) {
  chars_.clear();
  parts_.clear();
  root_ = {};
  if (auto nul = nulByteError(text)) {
    error = std::move(*nul);
    return false;
  }
  ContentSax sax{*this, {}, {}, {}};
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  if (!ok || sax.stack.size() != 1) {
    error = sax.error.empty() ? "not a JSON value" : sax.error;
    chars_.clear();
    parts_.clear();
    return false;
  }
  root_ = sax.stack[0].value;
  chars_.shrink_to_fit();
  parts_.shrink_to_fit();
  return true;
}

bool ContentDocument::parseKeepingRead(std::string_view text, Salvage& bounds, std::string& error) {
  chars_.clear();
  parts_.clear();
  root_ = {};
  bounds.tooDeep = false;
  // A NUL byte breaks the file off there: what comes before it is read as far as it goes.
  const std::optional<std::string> nul = nulByteError(text);
  const std::string_view readable = nul ? text.substr(0, text.find('\0')) : text;
  ContentSax sax{*this, {}, {}, {}};
  sax.maxDepth = bounds.maxDepth;
  sax.maxKeys = bounds.maxKeys;
  const bool ok = nlohmann::json::sax_parse(readable.begin(), readable.end(), &sax);
  if (ok && sax.stack.size() == 1) {
    root_ = sax.stack[0].value;
    if (!nul) return true;
    error = *nul;
    return false;
  }
  error = nul ? *nul : (sax.error.empty() ? "not a JSON value" : sax.error);
  bounds.tooDeep = sax.tooDeep;
  if (!bounds.tooDeep) {
    if (sax.open.size() > bounds.keptLevels) {
      sax.stack.resize(sax.open[bounds.keptLevels] - 1);
      sax.open.resize(bounds.keptLevels);
    }
    bool closed = true;
    while (closed && !sax.open.empty()) closed = sax.end();
    if (closed && sax.stack.size() == 1) {
      root_ = sax.stack[0].value;
      return false;
    }
  }
  chars_.clear();
  parts_.clear();
  root_ = {};
  return false;
}

const ContentMember* ContentDocument::parts(const ContentNode& n) const {
  if (n.kind != ContentNode::Kind::Array && n.kind != ContentNode::Kind::Object) return nullptr;
  return parts_.data() + n.offset;
}

const ContentNode* ContentDocument::find(const ContentNode& object, std::string_view key) const {
  if (object.kind != ContentNode::Kind::Object) return nullptr;
  const ContentMember* p = parts_.data() + object.offset;
  for (std::uint32_t i = object.size; i-- > 0;)
    if (this->key(p[i]) == key) return &p[i].value;
  return nullptr;
}

}  // namespace bw
