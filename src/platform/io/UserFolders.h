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

  // `<the user's data folder>/<app>/`, made when missing (userDataHome()/<app>). Earlier builds kept their files one
  // folder deeper, in `<app>/<app>/`; the files found there (`movedFiles`) are moved up once, when the folder above has
  // none of its own. Empty, with `error` set, when there is no such folder.
  static std::filesystem::path dataFolder(std::string_view app, std::string& error);
  // The user's data folder as the XDG base directory rules name it: $XDG_DATA_HOME when it is an
  // absolute path, else $HOME/.local/share (the account's home when HOME is unset or empty). Empty,
  // with `error` set, when that would be the root of the file system or there is no home.
  static std::filesystem::path userDataHome(std::string& error);

  static constexpr const char* movedFiles[] = {"prefs.json", "analytics.jsonl"};
};

}  // namespace bw
