#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace bw {

// Saved preferences: typed entries by key, backed by a JSON file that is written atomically.
// An unreadable or corrupt file is moved aside with a warning and the game starts from defaults;
// entries that were readable are kept.
class Prefs {
 public:
  using Value = std::variant<int, float, std::string>;

  // Loads `file` if it exists. An empty path keeps everything in memory (tests).
  explicit Prefs(std::filesystem::path file = {});

  bool hasKey(const std::string& key) const;
  // A missing key, or one that holds another type, gives the fallback.
  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0.f) const;
  std::string getString(const std::string& key, const std::string& fallback = {}) const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);
  void deleteKey(const std::string& key);
  void deleteAll();

  const std::map<std::string, Value>& entries() const { return entries_; }
  const std::filesystem::path& file() const { return file_; }

  // True when something changed since the last save.
  bool changed() const { return changed_; }
  // Writes the file (temp file, flush, rename). Returns false, with a warning logged, on failure;
  // failures after that one stay quiet until a save succeeds again.
  bool save();
  // Saves only when something changed; the frame loop calls this at the end of each frame.
  void saveIfChanged() {
    if (changed_) save();
  }

  // The store the game uses; null until the app or a test installs one.
  static Prefs* active();
  static void setActive(Prefs* prefs);

 private:
  void load();
  void set(const std::string& key, Value v);

  std::filesystem::path file_;
  std::map<std::string, Value> entries_;
  bool changed_ = false;
  // A failed save is retried at the end of every frame; it is reported once until one succeeds.
  bool saveFailureReported_ = false;
};

}  // namespace bw
