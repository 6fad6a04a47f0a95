#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/content/ContentFile.h"
#include "platform/json/ContentDocument.h"

namespace bw {

// A content file parsed a slice at a time, so that an asynchronous scene load spreads the work over
// frames. The text is walked once for the outline of the root object: each member on its own, and
// each element of a list among them (a scene's "objects") on its own, every piece parsed where it
// stands in the file. The file it makes equals the one Content::parse makes of the same text: the
// same values, references and warnings. Text that is not JSON is parsed again in one piece when a
// slice finds the fault, so its message names the same place as an immediate load's.
class ContentParse {
 public:
  ContentParse(std::string name, std::string text, std::string rootName = "Object");
  ~ContentParse();
  ContentParse(const ContentParse&) = delete;
  ContentParse& operator=(const ContentParse&) = delete;

  // Parses pieces until about `budget` bytes are read (at least one piece); true once done.
  bool step(std::size_t budget);
  bool done() const { return static_cast<bool>(file_); }
  // The share of the text parsed, 0..1.
  float parsed() const;
  // The pictures, clips and templates found so far, each once.
  std::size_t referencesFound() const { return references_.size(); }
  // The parsed file; null until done.
  const std::shared_ptr<const ContentFile>& file() const { return file_; }

 private:
  // Where the outline of the text has got to.
  enum class At { Start, Key, Colon, Value, Element, AfterElement, AfterMember, End };
  bool advance();
  // The steps of advance(), one for each place in the outline.
  bool openRoot();
  bool readKey();
  bool readColon();
  bool readValue();
  bool readElement();
  bool closeList();
  bool afterMember();
  bool closeRoot();
  void skipSpace();
  // Passes over `c` and the space around it; false where the text has something else.
  bool take(char c);
  bool at(char c) const;
  bool readPiece(ContentMember& out);
  bool piece(std::size_t end, ContentMember& out);
  void finish();
  void fallBack();

  std::string name_;
  std::string text_;
  std::string rootName_;
  ContentDocument doc_;
  std::size_t pos_ = 0;
  At at_ = At::Start;
  std::vector<ContentMember> members_;   // of the root object so far
  std::vector<ContentMember> elements_;  // of the list being read
  ContentMember key_;                    // the member being read
  std::vector<ContentFile::Reference> references_;
  std::set<ContentFile::Reference> seen_;
  std::shared_ptr<const ContentFile> file_;
};

}  // namespace bw
