/*
 * Locates the folders the OCR program works with: the user's home, the working folder under the
 * XDG data folder, the program's own folder, and the server root, read from the server path file
 * and mapped through the two Setup.ini files. It also looks up a name in a folder ignoring case,
 * lists a folder's plain files, and delivers a PDF into an inbox under the first free name derived
 * from the title.
 */
#include "ocr_program/OfficeFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/RawIo.h"
#include "base/StationError.h"
#include "base/Text.h"
#include "base/XdgFolders.h"
#include "handoff/Delivery.h"
#include "handoff/DocumentNames.h"
#include "inifiles/PathMapping.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program {

namespace {

bool Exists(const std::string& path) {
  std::error_code error;  // a path that cannot be looked at counts as absent
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // Only an absolute HOME is used; otherwise the password entry of the effective user is used, and
  // "/" when there is none.
  if (home && home[0] == '/') return home;
  const passwd* account = getpwuid(geteuid());
  return account && account->pw_dir ? account->pw_dir : "/";
}

std::string WorkingFolder() {
  const std::string data = base::XdgVariable("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME falls back to ~/.local/share, e.g. a home of /home/a gives
  // /home/a/.local/share/FolvexTemp.
  return (data.empty() ? HomeFolder() + "/.local/share" : data) + "/FolvexTemp";
}

std::string ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // When /proc/self/exe cannot be read, the current folder "." is used.
  return error ? std::string(".") : self.parent_path().string();
}

std::string ServerRoot(const std::string& workingFolder) {
  const std::string path =
      base::WithoutLineEnds(base::ReadWholeFile(inifiles::ServerPathFileIn(workingFolder)).value_or(""));
  // An empty or unreadable server path file gives an empty root, which callers treat as none.
  if (path.empty()) return path;
  // [PathMap] as the station reads it: the user's Setup.ini first, then the program folder's.
  const auto map = inifiles::ReadPathMap({base::UserSetupIniIn(HomeFolder()), ProgramFolder() + "/Setup.ini"});
  return inifiles::MapPath(path, map).path;
}

std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name, bool folders) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  // An error while iterating ends the search as not found.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    const std::string entry = it->path().filename().string();
    if (!base::EqualsIgnoreCase(entry, name)) continue;
    std::error_code kind;
    // A matching name of the wrong kind does not stop the search, so a later entry that differs
    // only in case may still match.
    if (folders ? it->is_directory(kind) : it->is_regular_file(kind)) return entry;
  }
  return std::nullopt;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  // Unlike FindIgnoringCase, a folder that cannot be read throws an error carrying the errno.
  if (error) throw base::ErrorFromErrno(error.value(), folder);
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) throw base::ErrorFromErrno(error.value(), folder);
    std::error_code kind;
    if (it->is_regular_file(kind)) files.push_back(it->path().filename().string());
  }
  return files;
}

std::string DeliverDocument(const std::string& pdf, const std::string& inbox, const std::string& title) {
  const std::string base = handoff::SafeFileName(title);
  int number = 0;
  // number is captured by reference, so if the callback is called again it resumes at the last
  // number tried rather than at 0.
  return handoff::DeliverNewFile(pdf, inbox, [&]() -> std::string {
    // Without a usable title, the next Scanner name is chosen from the files now in the inbox.
    if (base.empty()) return handoff::NextScannerName(FilesIn(inbox));
    for (; number <= 999; ++number) {
      // Number 0 is the bare title, e.g. "Report.pdf"; the numbers 1 to 999 go through
      // NumberedName.
      const std::string name = number == 0 ? base + ".pdf" : handoff::NumberedName(base, number, "pdf");
      if (!Exists(inbox + "/" + name)) return name;
    }
    // When all 1000 names are taken, the delivery ends with a file-exists error.
    throw base::StationError(base::kErrFileExists, "File already exists");
  });
}

}  // namespace folvex::ocr_program
