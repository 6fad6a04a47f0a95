#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bw {

// Where the program finds itself and keeps the player's files.
class UserFolders {
 public:
  // The folder the executable is in; empty when the system cannot tell.
  static std::filesystem::path installFolder();

  // `<the user's data folder>/<app>/`, made when missing (on Linux $XDG_DATA_HOME/<app>, else
  // ~/.local/share/<app>). Earlier builds kept their files one folder deeper, in `<app>/<app>/`;
  // the files found there (`movedFiles`) are moved up once, when the folder above has none of its
  // own. Empty, with `error` set, when there is no such folder.
  static std::filesystem::path dataFolder(std::string_view app, std::string& error);

  static constexpr const char* movedFiles[] = {"prefs.json", "analytics.jsonl"};
};

}  // namespace bw
