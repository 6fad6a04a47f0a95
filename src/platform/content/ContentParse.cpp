#include "platform/content/ContentParse.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/content/Content.h"
#include "platform/content/ContentFileImpl.h"
#include "platform/json/ContentSax.h"

namespace bw {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What the outline scan looks for in a byte: quotes, backslashes, brackets and what ends a number.
enum : std::uint8_t { kPlain = 0, kQuote = 1, kEscape = 2, kOpen = 4, kClose = 8, kValueEnd = 16 };

constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
  std::array<std::uint8_t, 256> k{};
  k['"'] = kQuote;
  k['\\'] = kEscape;
  k['{'] = k['['] = kOpen;
  k['}'] = k[']'] = kClose | kValueEnd;
  k[','] = k[' '] = k['\t'] = k['\n'] = k['\r'] = kValueEnd;
  return k;
}();

std::uint8_t kindOf(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

// Just past the closing quote of the string whose opening quote is at `i`; kNone if it never closes.
std::size_t stringEnd(std::string_view t, std::size_t i) {
  for (std::size_t j = i + 1; j < t.size(); ++j) {
    std::uint8_t k = kindOf(t[j]);
    if (k == kQuote) return j + 1;
    if (k == kEscape) ++j;  // whatever is escaped, a quote included
  }
  return kNone;
}

// Just past the value that starts at `i`, found by its quotes and brackets alone; kNone when it
// cannot be a value. Parsing the piece then checks everything else.
std::size_t valueEnd(std::string_view t, std::size_t i) {
  if (i >= t.size()) return kNone;
  char c = t[i];
  if (c == '"') return stringEnd(t, i);
  if (c == '{' || c == '[') {
    std::size_t depth = 0;
    for (std::size_t j = i; j < t.size(); ++j) {
      std::uint8_t k = kindOf(t[j]);
      if (k == kQuote) {
        j = stringEnd(t, j);
        if (j == kNone) return kNone;
        --j;  // at the closing quote
      } else if (k & kOpen) {
        ++depth;
      } else if ((k & kClose) && --depth == 0) {
        return j + 1;
      }
    }
    return kNone;
  }
  // A number, true, false or null runs up to what may follow a value.
  if (c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n') {
    std::size_t j = i;
    while (j < t.size() && !(kindOf(t[j]) & kValueEnd)) ++j;
    return j;
  }
  return kNone;
}

}  // namespace

ContentParse::ContentParse(std::string name, std::string text, std::string rootName)
    : name_(std::move(name)), text_(std::move(text)), rootName_(std::move(rootName)) {}

ContentParse::~ContentParse() = default;

float ContentParse::parsed() const {
  if (file_) return 1.f;
  return text_.empty() ? 0.f : float(double(pos_) / double(text_.size()));
}

bool ContentParse::step(std::size_t budget) {
  std::size_t from = pos_;
  while (!file_) {
    if (!advance()) {
      fallBack();
      break;
    }
    if (pos_ - from >= budget) break;
  }
  return done();
}

// One piece of the outline: a key, a member's value or a list's element, or a bracket or comma.
// False where the text is not the outline of an object of members; the whole parse then finds out
// what it is.
bool ContentParse::advance() {
  switch (at_) {
    case At::Start:
      return openRoot();
    case At::Key:
      return readKey();
    case At::Colon:
      return readColon();
    case At::Value:
      return readValue();
    case At::Element:
      return readElement();
    case At::AfterElement:
      return closeList();
    case At::AfterMember:
      return afterMember();
    case At::End:
      return closeRoot();
  }
  return false;
}

void ContentParse::skipSpace() {
  while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
}

bool ContentParse::take(char c) {
  skipSpace();
  if (!at(c)) return false;
  ++pos_;
  skipSpace();
  return true;
}

bool ContentParse::at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

bool ContentParse::openRoot() {
  // The parser passes over a byte order mark at the very start of a file, and only there.
  if (std::string_view(text_).starts_with("\xEF\xBB\xBF")) pos_ = 3;
  if (!take('{')) return false;
  at_ = take('}') ? At::End : At::Key;
  return true;
}

bool ContentParse::readKey() {
  if (!at('"')) return false;
  std::size_t end = stringEnd(text_, pos_);
  ContentMember key;
  if (end == kNone || !piece(end, key)) return false;
  key_ = {key.value.offset, key.value.size, {}};  // the parsed string is the key's text
  at_ = At::Colon;
  return true;
}

// A member whose value is a list is read an element at a time.
bool ContentParse::readColon() {
  if (!take(':')) return false;
  elements_.clear();
  if (!take('[')) {
    at_ = At::Value;
  } else {
    at_ = at(']') ? At::AfterElement : At::Element;
  }
  return true;
}

// The value at the current place, parsed into the document, with the resources it names.
bool ContentParse::readPiece(ContentMember& out) {
  std::size_t end = valueEnd(text_, pos_);
  if (end == kNone || !piece(end, out)) return false;
  collectReferences(doc_, out.value, seen_, references_);
  return true;
}

bool ContentParse::readValue() {
  // The whole parse names the bound.
  if (members_.size() >= ContentSax::kMaxKeys) return false;
  ContentMember value;
  if (!readPiece(value)) return false;
  members_.push_back({key_.keyOffset, key_.keyLength, value.value});
  at_ = At::AfterMember;
  return true;
}

bool ContentParse::readElement() {
  ContentMember element;
  if (!readPiece(element)) return false;
  elements_.push_back(element);
  if (!take(',')) at_ = At::AfterElement;
  return true;
}

bool ContentParse::closeList() {
  if (members_.size() >= ContentSax::kMaxKeys) return false;
  if (!take(']')) return false;
  // The list's elements become its parts, in order, as a whole parse would place them.
  if (doc_.parts_.size() + elements_.size() > ContentSax::kLimit) return false;
  ContentNode list;
  list.kind = ContentNode::Kind::Array;
  list.offset = std::uint32_t(doc_.parts_.size());
  list.size = std::uint32_t(elements_.size());
  doc_.parts_.insert(doc_.parts_.end(), elements_.begin(), elements_.end());
  elements_.clear();
  members_.push_back({key_.keyOffset, key_.keyLength, list});
  at_ = At::AfterMember;
  return true;
}

bool ContentParse::afterMember() {
  if (take(',')) {
    at_ = At::Key;
    return true;
  }
  if (!take('}')) return false;
  at_ = At::End;
  return true;
}

bool ContentParse::closeRoot() {
  skipSpace();
  if (pos_ != text_.size()) return false;
  if (doc_.parts_.size() + members_.size() > ContentSax::kLimit) return false;
  finish();
  return true;
}

// Parses text_[pos_, end) as one value into the document and moves past it.
bool ContentParse::piece(std::size_t end, ContentMember& out) {
  // The whole parse says where the NUL byte is.
  if (std::string_view(text_).substr(pos_, end - pos_).find('\0') != std::string_view::npos) return false;
  ContentSax sax{doc_, {}, {}, {}};
  bool ok = nlohmann::json::sax_parse(text_.begin() + std::ptrdiff_t(pos_), text_.begin() + std::ptrdiff_t(end), &sax);
  if (!ok || sax.stack.size() != 1) return false;
  out = sax.stack[0];
  pos_ = end;
  return true;
}

void ContentParse::finish() {
  ContentNode root;
  root.kind = ContentNode::Kind::Object;
  root.offset = std::uint32_t(doc_.parts_.size());
  root.size = std::uint32_t(members_.size());
  doc_.parts_.insert(doc_.parts_.end(), members_.begin(), members_.end());
  doc_.root_ = root;
  doc_.chars_.shrink_to_fit();
  doc_.parts_.shrink_to_fit();

  auto file = std::shared_ptr<ContentFile>(new ContentFile());
  ContentFile::Impl& impl = *file->impl_;
  impl.name = name_;
  impl.rootName = rootName_;
  impl.doc = std::move(doc_);
  impl.valid = true;
  // A walk of the whole file meets the root's own references before those of its members.
  ReferenceSet seen;
  directReferences(impl.doc, impl.doc.root(), seen, impl.references);
  for (auto& r : references_)
    if (seen.insert(r).second) impl.references.push_back(std::move(r));
  references_ = impl.references;
  file_ = std::move(file);
  members_ = {};
  elements_ = {};
  text_ = {};
}

// Text that is not an object of members, or not JSON: parsed in one piece, which says what it is and
// where it broke exactly as an immediate load does.
void ContentParse::fallBack() {
  file_ = Content::parse(name_, text_, rootName_);
  references_ = file_->references();
  doc_ = {};
  members_ = {};
  elements_ = {};
  text_ = {};
}

}  // namespace bw
