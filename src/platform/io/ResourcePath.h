#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bw {

// The paths content uses to name its resources ("Hero/idle", "Villagers/1", "Audio/SFX/pop-1"):
// relative, made of names separated by '/'. A path may not be absolute, step up with "..", use
// backslashes or drive letters, or have empty or "." parts, so a name read from a content file or
// the command line can only ever reach files inside the content folders.
class ResourcePath {
 public:
  // Why `path` is refused, or empty when it is a good resource path.
  static std::string problem(std::string_view path);
  static bool valid(std::string_view path) { return problem(path).empty(); }

  // `root`/`folder`/`path``extension` for a valid path, or an empty path for a refused one.
  static std::filesystem::path file(const std::filesystem::path& root, std::string_view folder, std::string_view path,
                                    std::string_view extension = {});
};

}  // namespace bw
