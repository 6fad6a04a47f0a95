#pragma once

// The JSON library's parser feeding a ContentDocument, for the document and the sliced parse. Not
// for components.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/ContentDocument.h"

namespace bw {

// The library's message for a parse error, without its "[json.exception...]" prefix.
std::string parseMessage(const std::exception& e);

// Builds a ContentDocument from the parser's events. Parts are collected on a stack while their
// container is open and moved into the document, all together, when it closes.
struct ContentSax {
  ContentDocument& doc;
  std::string error;
  std::vector<ContentMember> stack;
  std::vector<std::size_t> open;  // stack index of each open container's first part
  std::uint32_t keyOffset = 0;
  std::uint32_t keyLength = 0;

  // Offsets are 32 bits; a content file near 4 GB is refused rather than misread.
  static constexpr std::size_t kLimit = 0xFFFFFFF0u;
  // Members one object may have: far more than any scene object, component or value needs.
  static constexpr std::size_t kMaxKeys = 4096;
  // Containers open at once; a deeper one stops the read (tooDeep).
  std::size_t maxDepth = std::numeric_limits<std::size_t>::max();
  std::size_t maxKeys = kMaxKeys;
  bool tooDeep = false;

  bool text(std::string_view s, std::uint32_t& offset) {
    if (doc.chars_.size() + s.size() > kLimit) return tooBig();
    offset = std::uint32_t(doc.chars_.size());
    doc.chars_.insert(doc.chars_.end(), s.begin(), s.end());
    return true;
  }
  bool tooBig() {
    error = "the file is too large";
    return false;
  }
  bool tooManyKeys(std::size_t count) {
    error = "an object has " + std::to_string(count) + " keys, more than the " + std::to_string(maxKeys) +
            " an object may have";
    return false;
  }
  bool push(const ContentNode& n) {
    stack.push_back({keyOffset, keyLength, n});
    keyOffset = keyLength = 0;
    return true;
  }
  bool null() { return push(ContentNode{}); }
  bool boolean(bool v) {
    ContentNode n;
    n.kind = ContentNode::Kind::Bool;
    n.boolean = v;
    return push(n);
  }
  bool number_integer(long long v) {
    ContentNode n;
    n.kind = ContentNode::Kind::Integer;
    n.integer = v;
    return push(n);
  }
  bool number_unsigned(unsigned long long v) {
    ContentNode n;
    if (v <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
      n.kind = ContentNode::Kind::Integer;
      n.integer = static_cast<long long>(v);
    } else {
      n.kind = ContentNode::Kind::Unsigned;
      n.unsignedInteger = v;
    }
    return push(n);
  }
  bool number_float(double v, const std::string&) {
    ContentNode n;
    n.kind = ContentNode::Kind::Float;
    n.number = v;
    return push(n);
  }
  bool string(std::string& s) {
    ContentNode n;
    n.kind = ContentNode::Kind::String;
    if (!text(s, n.offset)) return false;
    n.size = std::uint32_t(s.size());
    return push(n);
  }
  bool binary(nlohmann::json::binary_t&) { return false; }
  bool key(std::string& k) {
    if (!text(k, keyOffset)) return false;
    keyLength = std::uint32_t(k.size());
    return true;
  }
  bool start(ContentNode::Kind kind) {
    if (open.size() >= maxDepth) {
      tooDeep = true;
      error = "containers nested more than " + std::to_string(maxDepth) + " deep";
      return false;
    }
    ContentNode n;
    n.kind = kind;
    push(n);
    open.push_back(stack.size());
    return true;
  }
  bool start_object(std::size_t) { return start(ContentNode::Kind::Object); }
  bool start_array(std::size_t) { return start(ContentNode::Kind::Array); }
  bool end() {
    std::size_t first = open.back();
    open.pop_back();
    std::size_t count = stack.size() - first;
    if (doc.parts_.size() + count > kLimit) return tooBig();
    ContentNode& container = stack[first - 1].value;
    if (container.kind == ContentNode::Kind::Object && count > maxKeys) return tooManyKeys(count);
    container.offset = std::uint32_t(doc.parts_.size());
    container.size = std::uint32_t(count);
    doc.parts_.insert(doc.parts_.end(), stack.begin() + std::ptrdiff_t(first), stack.end());
    stack.resize(first);
    return true;
  }
  bool end_object() { return end(); }
  bool end_array() { return end(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
    error = parseMessage(e);
    return false;
  }
};

}  // namespace bw
