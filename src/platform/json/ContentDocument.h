#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// A value of a parsed content file. Strings and the parts of arrays and objects live in their
// document and are reached through it.
struct ContentNode {
  enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };
  Kind kind = Kind::Null;
  std::uint32_t size = 0;  // a string's length, an array's elements, an object's members
  union {
    bool boolean;
    long long integer;
    unsigned long long unsignedInteger;
    double number;
    std::uint32_t offset = 0;  // of a string's text, or of a container's first part
  };
};

// An element of an array (without a key) or a member of an object.
struct ContentMember {
  std::uint32_t keyOffset = 0;
  std::uint32_t keyLength = 0;
  ContentNode value;
};

// The JSON of one content file, parsed into two flat blocks (text and parts), so a file of
// thousands of objects takes a handful of allocations and is quick to walk. Members keep the
// order of the file, repeated names included.
class ContentDocument {
 public:
  // False, with what and where in `error`, for text that is not JSON.
  bool parse(std::string_view text, std::string& error);
  // How parseKeepingRead bounds a file.
  struct Salvage {
    std::size_t maxDepth;    // containers open at once: a deeper one stops the read, and nothing is kept
    std::size_t maxKeys;     // members of one object
    std::size_t keptLevels;  // outermost containers kept, with their complete parts, at a break
    bool tooDeep = false;    // set when maxDepth stopped the read
  };
  // The same for a file that may have broken off, as saved settings may: on an error other than too
  // deep a nesting, the document keeps what was read before it. The keptLevels outermost containers
  // still open at the break are closed with their complete parts, and whatever was open inside them
  // is dropped. False, with the error as parse gives it, unless the whole text was read; root() is
  // null when nothing was kept.
  bool parseKeepingRead(std::string_view text, Salvage& bounds, std::string& error);

  const ContentNode& root() const { return root_; }
  std::string_view string(const ContentNode& n) const { return {chars_.data() + n.offset, n.size}; }
  std::string_view key(const ContentMember& m) const { return {chars_.data() + m.keyOffset, m.keyLength}; }
  // The parts of an array or object; empty for other values.
  const ContentMember* parts(const ContentNode& n) const;
  // The last member of that name, or null.
  const ContentNode* find(const ContentNode& object, std::string_view key) const;

 private:
  friend struct ContentSax;
  friend class ContentParse;
  std::vector<char> chars_;
  std::vector<ContentMember> parts_;
  ContentNode root_;
};

}  // namespace bw
