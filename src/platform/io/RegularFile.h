#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bw {

// Opening the files the game finds by itself (in the data folder, in content folders) without
// being held up by what else may stand under their names: a FIFO without a writer, or a device,
// would block the open or the read for good.
class RegularFile {
 public:
  // open(2) with `flags` (O_CREAT takes mode 0644), made non-blocking for the open itself, kept
  // only when what was opened is a regular file; the descriptor is blocking again. -1, with
  // `problem` saying why ("it is not a regular file", or the system's reason), otherwise.
  static int open(const std::filesystem::path& file, int flags, std::string& problem);
  // Whether `file` (after its links) is a regular file now, for a library that opens it by name;
  // false, with `problem` set, otherwise.
  static bool check(const std::filesystem::path& file, std::string& problem);
  // The whole of a regular file of at most `maxBytes`; nothing, with `problem` set, otherwise
  // (a larger file is not read at all).
  static std::optional<std::string> read(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                         std::string& problem);
};

}  // namespace bw
