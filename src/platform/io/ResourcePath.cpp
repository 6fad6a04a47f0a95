/*
 * Checks a resource name as plain text, without touching the disk, and joins it to a root folder
 * only when nothing is wrong with it. An empty result means accepted from the first method but
 * refused from the second.
 */
#include "platform/io/ResourcePath.h"

namespace bw {

std::string ResourcePath::problem(std::string_view path) {
  if (path.empty()) return "an empty resource path";
  if (path.front() == '/') return "an absolute path is not allowed";
  for (char ch : path) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be refused as control
    // characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') return "backslashes are not allowed; separate names with '/'";
    if (c == ':') return "':' is not allowed in a resource path";
    if (c < 0x20 || c == 0x7f) return "control characters are not allowed in a resource path";
  }
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Also catches a slash at the end: "Hero/" leaves an empty last part.
    if (part.empty()) return "empty names between '/' are not allowed";
    if (part == "..") return "\"..\" is not allowed in a resource path";
    if (part == ".") return "\".\" is not allowed in a resource path";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return {};
}

std::filesystem::path ResourcePath::file(const std::filesystem::path& root, std::string_view folder,
                                         std::string_view path, std::string_view extension) {
  if (!valid(path)) return {};
  std::filesystem::path out = root;
  if (!folder.empty()) out /= std::filesystem::path(std::string(folder));
  std::string rel(path);
  // Appended as text, so "pop.1" with ".wav" gives "pop.1.wav".
  rel += extension;
  return out / std::filesystem::path(rel);
}

}  // namespace bw
