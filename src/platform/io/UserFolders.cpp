/*
 * Locates the executable's folder and prepares the one for the player's files. dataFolder() gets
 * its path from SDL in an Emscripten build and from userDataHome() elsewhere, then has
 * moveUpFromOldFolder() bring older files up before it returns, so a caller that opens files
 * afterwards finds them in place. Without a usable folder it returns an empty path and puts the
 * reason in `error`; a file that cannot be moved is merely logged.
 */
#include "platform/io/UserFolders.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include <system_error>

#include "platform/io/Log.h"

namespace fs = std::filesystem;

namespace bw {

namespace {

void moveUpFromOldFolder(const fs::path& dir, std::string_view app) {
  const fs::path old = dir / std::string(app);
  std::error_code ec;
  if (!fs::is_directory(old, ec)) return;
  for (const char* name : UserFolders::movedFiles) {
    const fs::path from = old / name, to = dir / name;
    // On POSIX a rename replaces an existing target, so this test is what keeps a newer file from
    // being overwritten by the old one.
    if (!fs::is_regular_file(from, ec) || fs::exists(to, ec)) continue;
    fs::rename(from, to, ec);
    if (ec) {
      Log::warning("Cannot move " + Log::quoted(from.string()) + " to " + Log::quoted(to.string()) + " (" +
                   ec.message() + "); it stays where it is");
    } else {
      Log::info("Moved " + Log::quoted(from.string()) + " up to " + Log::quoted(to.string()));
    }
  }
  fs::remove(old, ec);  // only when nothing is left in it
}

}  // namespace

fs::path UserFolders::installFolder() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  fs::path p(base);
  // SDL hands the string over to the caller; the path has its own copy by now.
  SDL_free(base);
  return p;
}

fs::path UserFolders::dataFolder(std::string_view app, std::string& error) {
#ifdef __EMSCRIPTEN__
  // No organisation: SDL would otherwise put the name twice, <organisation>/<app>.
  char* pref = SDL_GetPrefPath("", std::string(app).c_str());
  if (!pref) {
    error = SDL_GetError();
    return {};
  }
  fs::path dir(pref);
  SDL_free(pref);
#else
  fs::path base = userDataHome(error);
  if (base.empty()) return {};
  fs::path dir = base / std::string(app);
  std::error_code ec;
  // A folder that already exists is no error here, so `ec` means it could not be made.
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot make " + Log::quoted(dir.string()) + ": " + ec.message();
    return {};
  }
#endif
  moveUpFromOldFolder(dir, app);
  return dir;
}

fs::path UserFolders::userDataHome(std::string& error) {
  // A relative XDG_DATA_HOME is to be ignored, as an unset one is.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    // Normalising first lets the root test catch spellings such as "/tmp/..", which becomes "/".
    const fs::path p = fs::path(xdg).lexically_normal();
    if (p == p.root_path()) {
      error = "XDG_DATA_HOME names the root of the file system, where the game keeps nothing";
      return {};
    }
    return p;
  }
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  // The account's entry stands in only for an unset or empty HOME; a relative HOME is refused, not
  // replaced.
  if (home.empty() || !fs::path(home).is_absolute()) {
    error = home.empty() ? "neither XDG_DATA_HOME nor HOME names a folder"
                         : "HOME is not an absolute path (" + Log::quoted(home) + ")";
    return {};
  }
  const fs::path h = fs::path(home).lexically_normal();
  if (h == h.root_path()) {
    error = "the home folder is the root of the file system, where the game keeps nothing";
    return {};
  }
  return h / ".local" / "share";
}

}  // namespace bw
