#include "platform/io/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"
#include "platform/json/ContentDocument.h"
#ifdef __EMSCRIPTEN__
#include "platform/io/BrowserPage.h"
#endif

namespace bw {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int kFormatVersion = 1;
// A preferences file holds a handful of settings; anything this large is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
constexpr std::size_t kMaxDepth = 16;
// One warning names at most this many problems, then says how many more there were.
constexpr std::size_t kMaxListedProblems = 4;
// A save that failed is tried again after this long, twice as long after each further failure.
constexpr double kFirstRetryWait = 1;
constexpr double kMaxRetryWait = 60;

Prefs* gActive = nullptr;

// Writing a float through the shortest decimal that reads back as the same float keeps the file
// readable ("0.8" rather than "0.800000011920929"); the check falls back to the float's exact double
// whenever going through a double would not give the same bits back.
json floatToJson(float f) {
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  *res.ptr = '\0';
  double d = std::strtod(buf, nullptr);
  if (std::fabs(d) > std::numeric_limits<float>::max()) return static_cast<double>(f);
  float back = static_cast<float>(d);
  if (std::memcmp(&back, &f, sizeof f) == 0) return d;
  return static_cast<double>(f);
}

bool sameValue(const Prefs::Value& a, const Prefs::Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

// Keeps log lines printable whatever bytes a broken file holds.
std::string printable(std::string_view s, std::size_t maxLen = 160) {
  std::string out;
  for (char c : s) {
    if (out.size() >= maxLen) {
      out += "...";
      break;
    }
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u >= 0x7f) ? '?' : c;
  }
  return out;
}

std::string quotedKey(std::string_view key) { return "\"" + printable(key, 60) + "\""; }

const char* kindName(ContentNode::Kind kind) {
  switch (kind) {
    case ContentNode::Kind::Null:
      return "null";
    case ContentNode::Kind::Bool:
      return "boolean";
    case ContentNode::Kind::Integer:
    case ContentNode::Kind::Unsigned:
    case ContentNode::Kind::Float:
      return "number";
    case ContentNode::Kind::String:
      return "string";
    case ContentNode::Kind::Array:
      return "array";
    case ContentNode::Kind::Object:
      return "object";
  }
  return "value";
}

bool isNumber(const ContentNode& n) {
  return n.kind == ContentNode::Kind::Integer || n.kind == ContentNode::Kind::Unsigned ||
         n.kind == ContentNode::Kind::Float;
}

double numberOf(const ContentNode& n) {
  if (n.kind == ContentNode::Kind::Integer) return static_cast<double>(n.integer);
  if (n.kind == ContentNode::Kind::Unsigned) return static_cast<double>(n.unsignedInteger);
  return n.number;
}

// A value as the file wrote it, for a message that quotes it.
json toJson(const ContentDocument& doc, const ContentNode& n) {
  const ContentMember* parts = doc.parts(n);
  switch (n.kind) {
    case ContentNode::Kind::Null:
      return nullptr;
    case ContentNode::Kind::Bool:
      return n.boolean;
    case ContentNode::Kind::Integer:
      return n.integer;
    case ContentNode::Kind::Unsigned:
      return n.unsignedInteger;
    case ContentNode::Kind::Float:
      return n.number;
    case ContentNode::Kind::String:
      return std::string(doc.string(n));
    case ContentNode::Kind::Array: {
      json out = json::array();
      for (std::uint32_t i = 0; i < n.size; ++i) out.push_back(toJson(doc, parts[i].value));
      return out;
    }
    case ContentNode::Kind::Object: {
      json out = json::object();
      for (std::uint32_t i = 0; i < n.size; ++i) out[std::string(doc.key(parts[i]))] = toJson(doc, parts[i].value);
      return out;
    }
  }
  return nullptr;
}

// The members of an object by name, in name order; of a name given more than once, the last.
std::map<std::string_view, const ContentNode*> membersOf(const ContentDocument& doc, const ContentNode& object) {
  std::map<std::string_view, const ContentNode*> members;
  const ContentMember* parts = doc.parts(object);
  for (std::uint32_t i = 0; i < object.size; ++i) members[doc.key(parts[i])] = &parts[i].value;
  return members;
}

std::optional<Prefs::Value> readEntry(const ContentDocument& doc, const ContentNode& entry, std::string& why) {
  const auto members =
      entry.kind == ContentNode::Kind::Object ? membersOf(doc, entry) : decltype(membersOf(doc, entry)){};
  if (entry.kind != ContentNode::Kind::Object || members.size() != 1) {
    why = "should be an object with one of \"int\", \"float\" or \"string\"";
    return std::nullopt;
  }
  const std::string type(members.begin()->first);
  const ContentNode& v = *members.begin()->second;
  if (type == "int") {
    if (v.kind == ContentNode::Kind::Integer) {
      if (v.integer >= std::numeric_limits<int>::min() && v.integer <= std::numeric_limits<int>::max())
        return Prefs::Value(static_cast<int>(v.integer));
      why = "int value out of range";
      return std::nullopt;
    }
    if (v.kind == ContentNode::Kind::Unsigned) {
      // Only whole numbers past the largest signed 64-bit one are unsigned here: none fits an int.
      why = "int value out of range";
      return std::nullopt;
    }
    why = "int entry holds " + std::string(kindName(v.kind));
    return std::nullopt;
  }
  if (type == "float") {
    if (isNumber(v)) {
      double d = numberOf(v);
      constexpr double kMax = std::numeric_limits<float>::max();
      if (std::fabs(d) > kMax) {
        // Up to half a step past the largest float still rounds to it; beyond that it has no float.
        if (std::fabs(d) < 0x1.ffffffp+127) return Prefs::Value(static_cast<float>(std::copysign(kMax, d)));
        why = "float value out of range";
        return std::nullopt;
      }
      return Prefs::Value(static_cast<float>(d));
    }
    if (v.kind == ContentNode::Kind::String) {
      const std::string_view s = doc.string(v);
      if (s == "nan") return Prefs::Value(std::numeric_limits<float>::quiet_NaN());
      if (s == "inf") return Prefs::Value(std::numeric_limits<float>::infinity());
      if (s == "-inf") return Prefs::Value(-std::numeric_limits<float>::infinity());
    }
    why = "float entry holds " + std::string(kindName(v.kind));
    return std::nullopt;
  }
  if (type == "string") {
    if (v.kind == ContentNode::Kind::String) return Prefs::Value(std::string(doc.string(v)));
    why = "string entry holds " + std::string(kindName(v.kind));
    return std::nullopt;
  }
  why = "unknown type " + quotedKey(type);
  return std::nullopt;
}

json entryJson(const Prefs::Value& value) {
  if (auto* i = std::get_if<int>(&value)) return {{"int", *i}};
  if (auto* f = std::get_if<float>(&value)) return {{"float", floatToJson(*f)}};
  return {{"string", std::get<std::string>(value)}};
}

std::string dumpCompact(const json& value) {
  // Strings that are not valid UTF-8 cannot be stored in JSON; their bad bytes become U+FFFD
  // rather than failing the whole save.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The file's text, compact: false (with the text made anyway) when it is larger than a load accepts,
// since writing it would lose every setting at the next start.
bool writeDocument(const std::map<std::string, Prefs::Value>& entries, std::string& text) {
  json list = json::object();
  for (const auto& [key, value] : entries) list[key] = entryJson(value);
  text = dumpCompact(json{{"version", kFormatVersion}, {"entries", std::move(list)}}) + "\n";
  return text.size() <= kMaxFileBytes;
}

// Names the entries that take the most room, so whoever stores them can be found.
std::string tooLargeToSave(const std::map<std::string, Prefs::Value>& entries, std::size_t bytes) {
  std::vector<std::pair<std::size_t, const std::string*>> sizes;
  sizes.reserve(entries.size());
  for (const auto& [key, value] : entries) sizes.emplace_back(key.size() + dumpCompact(entryJson(value)).size(), &key);
  const std::size_t shown = std::min<std::size_t>(3, sizes.size());
  std::partial_sort(
      sizes.begin(), sizes.begin() + std::ptrdiff_t(shown), sizes.end(),
      [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && *a.second < *b.second); });
  std::string why = "the " + std::to_string(entries.size()) + " entries would take " + std::to_string(bytes) +
                    " bytes, more than the " + std::to_string(kMaxFileBytes) +
                    " a preferences file may hold; the largest are ";
  for (std::size_t i = 0; i < shown; ++i)
    why += (i ? ", " : "") + quotedKey(*sizes[i].second) + " (" + std::to_string(sizes[i].first) + " bytes)";
  return why + ". Kept the file as it was";
}

// Picks a name beside `file` that nothing uses yet, so setting a broken file aside never replaces
// one set aside earlier. Empty when there is none (a folder full of them).
fs::path asideName(const fs::path& file) {
  for (int n = 1; n <= 10000; ++n) {
    fs::path candidate = file;
    candidate += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    if (fs::symlink_status(candidate, ec).type() == fs::file_type::not_found) return candidate;
  }
  return {};
}

bool isOurTempName(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".tmp-";
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// Temp files left by a save that never reached its rename: prefs.json itself is still the last
// good file, so these hold nothing we need.
void removeUnfinishedSaves(const fs::path& file) {
  if (!file.has_filename()) return;
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string base = file.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isOurTempName(it->path().filename().string(), base)) continue;
    std::error_code rmEc;
    if (fs::remove(it->path(), rmEc)) Log::debug("Removed unfinished preferences file " + it->path().string());
  }
}

// Reads the whole file into `text`, or says in `problems` why it cannot be. False when there is
// nothing to set aside: no file, or one whose place could not even be checked (warned here).
bool readPrefsFile(const fs::path& file, std::string& text, std::vector<std::string>& problems) {
  std::error_code ec;
  auto st = fs::status(file, ec);
  // A file in place of one of the folders means there is no preferences file either.
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    Log::warning("Saved preferences " + file.string() + " could not be checked (" + ec.message() +
                 "); starting from defaults");
    return false;
  }
  if (!fs::exists(st)) return false;

  if (!fs::is_regular_file(st)) {
    problems.push_back("it is not a regular file");
  } else if (auto size = fs::file_size(file, ec); ec) {
    problems.push_back("its size could not be read (" + ec.message() + ")");
  } else if (size > kMaxFileBytes) {
    problems.push_back("it is too large (" + std::to_string(size) + " bytes)");
  } else if (std::FILE* f = std::fopen(file.c_str(), "rb"); !f) {
    problems.push_back(std::string("it could not be opened (") + std::strerror(errno) + ")");
  } else {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= kMaxFileBytes) text.append(buf, n);
    if (std::ferror(f)) problems.push_back(std::string("it could not be read (") + std::strerror(errno) + ")");
    std::fclose(f);
    if (problems.empty() && text.empty()) problems.push_back("it is empty");
  }
  return true;
}

// The file read with the game's one JSON reader. When the file breaks off, the entries before the
// break are still good: the one being read at the break is dropped (and of a name given twice, an
// earlier complete entry holds).
struct Document {
  bool complete = false;
  ContentDocument doc;
};

Document parseDocument(const std::string& text, std::vector<std::string>& problems) {
  Document d;
  std::string error;
  // The top object and the entries object stay open while the entries are read; what is open
  // inside them at a break is an entry, unfinished. The size bound of the file bounds the number of
  // entries.
  ContentDocument::Salvage bounds{kMaxDepth, static_cast<std::size_t>(kMaxFileBytes), 2};
  d.complete = d.doc.parseKeepingRead(text, bounds, error);
  if (d.complete) return d;
  if (bounds.tooDeep)
    problems.push_back("it is nested too deeply");
  else
    problems.push_back(printable(error, 240));
  return d;
}

void takeEntries(const ContentDocument& doc, const ContentNode& list, std::map<std::string, Prefs::Value>& entries,
                 std::vector<std::string>& problems) {
  for (const auto& [key, value] : membersOf(doc, list)) {
    std::string why;
    if (auto v = readEntry(doc, *value, why))
      entries[std::string(key)] = std::move(*v);
    else
      problems.push_back("entry " + quotedKey(key) + ": " + why);
  }
}

void takeDocument(const Document& d, std::map<std::string, Prefs::Value>& entries, std::vector<std::string>& problems) {
  const ContentDocument& doc = d.doc;
  const ContentNode& root = doc.root();
  if (!d.complete) {
    if (const ContentNode* list = doc.find(root, "entries"); list && list->kind == ContentNode::Kind::Object)
      takeEntries(doc, *list, entries, problems);
    return;
  }
  if (root.kind != ContentNode::Kind::Object) {
    problems.push_back("expected an object at the top, found " + std::string(kindName(root.kind)));
    return;
  }
  for (const auto& [name, value] : membersOf(doc, root)) {
    if (name == "version") {
      if (!(value->kind == ContentNode::Kind::Integer && value->integer == kFormatVersion))
        problems.push_back("unsupported version " +
                           printable(toJson(doc, *value).dump(-1, ' ', false, json::error_handler_t::replace)));
    } else if (name == "entries") {
      if (value->kind != ContentNode::Kind::Object)
        problems.push_back("\"entries\" should be an object");
      else
        takeEntries(doc, *value, entries, problems);
    } else {
      problems.push_back("unknown field " + quotedKey(name));
    }
  }
  if (!doc.find(root, "entries")) problems.push_back("no \"entries\" object");
}

std::string problemList(const std::vector<std::string>& problems) {
  std::string list;
  const std::size_t listed = std::min(problems.size(), kMaxListedProblems);
  for (std::size_t i = 0; i < listed; ++i) list += (i ? "; " : "") + problems[i];
  if (problems.size() > listed) list += "; and " + std::to_string(problems.size() - listed) + " more";
  return list;
}

double secondsOfRealTime() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)), clock_(secondsOfRealTime) {
  if (!file_.empty()) load();
}

Prefs::~Prefs() {
  // The frame loop may have been waiting out a failed save: leaving is the last chance for it.
  if (changed_ && failedSaves_ > 0) save();
  unlockFolder();
}

namespace {

// The data-folder locks this process holds, by lock file, with the stores that share each. A lock
// belongs to the process (a second store in the same program shares it), and closing any
// descriptor of the file would let it go: so each is opened once and closed with its last store.
struct FolderLock {
  int fd = -1;
  int stores = 0;
};
std::map<std::string, FolderLock>& heldLocks() {
  static std::map<std::string, FolderLock> locks;
  return locks;
}

}  // namespace

bool Prefs::lockFolder() {
  const fs::path lock = fs::path(file_.string() + ".lock");
  auto& held = heldLocks();
  if (auto it = held.find(lock.string()); it != held.end()) {
    ++it->second.stores;
    lockName_ = lock.string();
    return true;
  }
  std::string problem;
  // A folder that is missing holds no leftovers; one that cannot be written to says so when a save
  // fails.
  const int fd = RegularFile::open(lock, O_RDWR | O_CREAT, problem);
  if (fd < 0) return false;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_SETLK, &whole) == 0) {
    held[lock.string()] = {fd, 1};
    lockName_ = lock.string();
    return true;
  }
  const int err = errno;
  ::close(fd);
  if (err == EACCES || err == EAGAIN) {
    Log::warning("Another copy of the game is running on the data folder " + Log::quoted(file_.parent_path().string()) +
                 ": the settings each of them saves replace the other's, and its saves in progress are left alone");
  } else {
    Log::debug("Cannot take the lock " + Log::quoted(lock.string()) + " (" + std::strerror(err) +
               "); unfinished saves of earlier runs are left where they are");
  }
  return false;
}

void Prefs::unlockFolder() {
  if (lockName_.empty()) return;
  auto& held = heldLocks();
  if (auto it = held.find(lockName_); it != held.end() && --it->second.stores == 0) {
    ::close(it->second.fd);
    held.erase(it);
  }
  lockName_.clear();
}

void Prefs::setClock(std::function<double()> clock) { clock_ = std::move(clock); }

Prefs* Prefs::active() { return gActive; }
void Prefs::setActive(Prefs* prefs) { gActive = prefs; }

bool Prefs::hasKey(const std::string& key) const { return entries_.count(key) != 0; }

int Prefs::getInt(const std::string& key, int fallback) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Prefs::getFloat(const std::string& key, float fallback) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void Prefs::setInt(const std::string& key, int value) { set(key, value); }
void Prefs::setFloat(const std::string& key, float value) { set(key, value); }
void Prefs::setString(const std::string& key, const std::string& value) { set(key, value); }

void Prefs::set(const std::string& key, Value v) {
  auto it = entries_.find(key);
  if (it != entries_.end() && sameValue(it->second, v)) return;
  entries_[key] = std::move(v);
  changed_ = true;
}

void Prefs::deleteKey(const std::string& key) {
  if (entries_.erase(key)) changed_ = true;
}

void Prefs::deleteAll() {
  if (entries_.empty()) return;
  entries_.clear();
  changed_ = true;
}

void Prefs::load() {
  entries_.clear();
  changed_ = false;
  // Only the one game that holds the folder's lock may take a temporary file for a leftover: another
  // one running may be in the middle of its save.
  if (!lockName_.empty() || lockFolder()) removeUnfinishedSaves(file_);
  std::vector<std::string> problems;
  std::string text;
  if (!readPrefsFile(file_, text, problems)) return;
  if (problems.empty()) takeDocument(parseDocument(text, problems), entries_, problems);
  if (!problems.empty()) setAside(problems);
}

void Prefs::setAside(const std::vector<std::string>& problems) {
  std::string message = "Saved preferences " + file_.string() + ": " + problemList(problems);
  const fs::path aside = asideName(file_);
  std::error_code ec = aside.empty() ? std::make_error_code(std::errc::file_exists) : std::error_code();
  if (entries_.empty()) {
    // Nothing in it can be used: move it out of the way so the next save starts a clean file.
    if (!ec) fs::rename(file_, aside, ec);
    if (ec)
      message += ". It could not be moved aside (" + ec.message() + ")";
    else
      message += ". Moved it to " + aside.string();
    message += "; starting from defaults";
  } else {
    // Keep the original as it was, and let the next save rewrite it with what could be read.
    if (!ec) fs::copy_file(file_, aside, fs::copy_options::none, ec);
    if (ec)
      message += ". It could not be copied aside (" + ec.message() + ")";
    else
      message += ". Copied the original to " + aside.string();
    message += "; kept " + std::to_string(entries_.size()) + " readable entr" + (entries_.size() == 1 ? "y" : "ies");
    changed_ = true;
  }
  Log::warning(message);
}

bool Prefs::save() {
  if (file_.empty()) {
    changed_ = false;
    return true;
  }
  const std::string where = file_.string();
  auto fail = [&](const std::string& why) {
    if (failedSaves_ == 0) Log::warning("Could not save preferences to " + where + ": " + why);
    ++failedSaves_;
    const double wait = std::min(kMaxRetryWait, kFirstRetryWait * std::exp2(double(std::min(failedSaves_ - 1, 16))));
    retryAt_ = clock_() + wait;
    return false;
  };

  std::string text;
  if (!writeDocument(entries_, text)) return fail(tooLargeToSave(entries_, text.size()));

  std::error_code ec;
  const fs::path dir = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create folder " + dir.string() + " (" + ec.message() + ")");

  std::string tmpl = file_.string() + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail(std::string("cannot create a temporary file (") + std::strerror(errno) + ")");
  const fs::path tmp = tmpl;
  auto abandon = [&](const std::string& why) {
    std::error_code rmEc;
    fs::remove(tmp, rmEc);
    return fail(why);
  };

  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    int err = errno;
    ::close(fd);
    return abandon(std::string("cannot open the temporary file (") + std::strerror(err) + ")");
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = ok && std::fflush(f) == 0;
  ok = ok && ::fsync(::fileno(f)) == 0;
  int err = ok ? 0 : errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) return abandon(std::string("writing failed (") + std::strerror(err) + ")");

  // The rename is the moment the new file replaces the old one; until then prefs.json is untouched.
  if (std::rename(tmp.c_str(), file_.c_str()) != 0)
    return abandon(std::string("cannot replace the file (") + std::strerror(errno) + ")");

  // Make the rename itself durable; a failure here leaves a complete file either way.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#ifdef __EMSCRIPTEN__
  // In a page the folder lives in memory; the browser's storage holds it across reloads.
  web::keepDataFolder();
#endif
  changed_ = false;
  failedSaves_ = 0;
  retryAt_ = 0;
  return true;
}

void Prefs::saveIfChanged() {
  if (changed_ && (failedSaves_ == 0 || clock_() >= retryAt_)) save();
}

}  // namespace bw
