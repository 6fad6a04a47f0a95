#pragma once

#include <filesystem>
#include <memory>

namespace bw {

// A decoded sound.
class AudioClip {
 public:
  // Null (with a warning) when the file cannot be read.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& ogg);

  // Length in seconds.
  float length() const { return length_; }

 private:
  float length_ = 0;
};

}  // namespace bw
