/*
 * Helpers the setup commands share, each turning failure into an empty or missing result rather
 * than an exception. UserFoldersIn lists folders through the installed file-system port, so
 * Ports() must be set up before it runs; main does this before any command. ListedSources opens a
 * source manager only for the length of one listing.
 */
#include <algorithm>
#include <memory>

#include "app/setup/SetupCommands.h"
#include "ports/Ports.h"
#include "scanner/library/SourceManager.h"
#include "settings/PathMap.h"
#include "settings/SpecialFolders.h"

namespace folvex::app {

std::vector<std::string> UserFoldersIn(const std::string& folder) {
  std::vector<std::string> names;
  try {
    names = Ports().fs->ListFolders(folder);
  } catch (...) {
    // Any exception means no users, whether the folder is missing, unreadable or fails some other
    // way.
    return {};
  }
  // The port returns folders in whatever order the file system gives, so sorting here keeps
  // reports the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string CountedNames(const std::vector<std::string>& names) {
  constexpr size_t kShown = 5;
  std::string text = std::to_string(names.size());
  if (names.empty()) return text;
  // Seven names a to g give "7" then " (a", ", b" and on to ", e", then ", ...)", which makes "7
  // (a, b, c, d, e, ...)". Three names give "3 (a, b, c)".
  for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : " (") + names[i];
  return text + (names.size() > kShown ? ", ...)" : ")");
}

std::optional<std::vector<std::string>> ListedSources() {
  std::weak_ptr<scanner::library::SaneSession> sane;  // the setup command's only SANE session: for this listing
  const std::unique_ptr<scanner::library::SourceManager> manager = scanner::library::SourceManager::Open(sane);
  // No source manager opened: nothing at all, which callers can tell apart from an empty list of
  // sources.
  if (!manager) return std::nullopt;
  std::vector<std::string> names;
  for (const scanner::library::SourceEntry& source : manager->ListSources()) names.push_back(source.name);
  return names;
}

std::string ServerPathFile() { return inifiles::ServerPathFileIn(GetTempSettingsPath()); }

}  // namespace folvex::app
