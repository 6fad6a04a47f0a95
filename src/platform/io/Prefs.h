#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace bw {

// Saved preferences: typed entries by key, backed by a JSON file that is written atomically.
// An unreadable or corrupt file is moved aside with a warning and the game starts from defaults;
// entries that were readable are kept.
class Prefs {
 public:
  using Value = std::variant<int, float, std::string>;

  // Loads `file` if it exists. An empty path keeps everything in memory (tests).
  explicit Prefs(std::filesystem::path file = {});
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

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
  // Writes the file (temp file, flush, rename), compact. Returns false, with a warning logged, on
  // failure; failures after that one stay quiet until a save succeeds again. Settings too large for
  // a later load to accept are not written: the file keeps what it had.
  bool save();
  // Saves when something changed; the frame loop calls this at the end of each frame. After a failed
  // save the next try waits 1 s, then twice as long after each further failure, up to 60 s of real
  // time. A store let go with changes still unsaved after a failure tries once more.
  void saveIfChanged();
  // Seconds of real time for the retry waits; tests step their own.
  void setClock(std::function<double()> clock);

  // The store the game uses; null until the app or a test installs one.
  static Prefs* active();
  static void setActive(Prefs* prefs);

 private:
  void load();
  // Takes the lock that says this game uses the data folder; false, with a warning, when another
  // running game holds it (or it cannot be taken).
  bool lockFolder();
  void unlockFolder();
  void setAside(const std::vector<std::string>& problems);
  void set(const std::string& key, Value v);

  std::filesystem::path file_;
  std::map<std::string, Value> entries_;
  bool changed_ = false;
  std::function<double()> clock_;
  // Failed saves since the last one that worked; only the first is reported.
  int failedSaves_ = 0;
  double retryAt_ = 0;
  std::string lockName_;  // the data folder's lock this store holds, for its life; empty without one
};

}  // namespace bw
