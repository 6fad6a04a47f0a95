/*
 * Asks SDL for the program's folder and the player's data folder, frees SDL's strings once they
 * are copied into paths, and moves files up out of a nested folder before the data folder is
 * handed back.
 */
#include "platform/io/UserFolders.h"

#include <SDL.h>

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
    // A file already in the upper folder wins: the nested one stays, and so does its folder, since
    // remove takes only an empty one.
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
  SDL_free(base);
  return p;
}

fs::path UserFolders::dataFolder(std::string_view app, std::string& error) {
  // No organisation: SDL would otherwise put the name twice, <organisation>/<app>.
  char* pref = SDL_GetPrefPath("", std::string(app).c_str());
  // error is written only on this path, so a caller should test the returned path, not the text.
  if (!pref) {
    error = SDL_GetError();
    return {};
  }
  fs::path dir(pref);
  SDL_free(pref);
  moveUpFromOldFolder(dir, app);
  return dir;
}

}  // namespace bw
