/*
 * Finds the station's folders and reads and writes [DEFAULTPATHS] keys in the two Setup.ini files.
 * Reads try the user's file before the program folder's and stop at the first that holds the key,
 * even with an empty value. Writes go to the program folder's file, and also to the user's when
 * that fails or when the user's file already holds the key. The Get functions run inside
 * diagnostics::RunReported with numbered steps and create the folders they return, while the AsSet
 * functions only work out the paths.
 */
#include "settings/SpecialFolders.h"

#include <filesystem>
#include <optional>

#include "base/AppTitle.h"
#include "base/Text.h"
#include "base/XdgFolders.h"
#include "diagnostics/Reported.h"
#include "inifiles/PrivateProfile.h"
#include "ports/Ports.h"
#include "settings/IniFile.h"
#include "settings/TextFiles.h"

namespace folvex {

namespace {

const char* const kDefaultPathsSection = "DEFAULTPATHS";
const char* const kMyDocumentsToken = "*My Documents*";
// No value read from a line holds a line feed, so this default marks a missing key.
const char* const kAbsent = "\n";

std::string SetupIniPath() { return Ports().platform->ProgramFolder() + "/Setup.ini"; }

std::string UserConfigFolder() { return base::XdgConfigHome(Ports().platform->HomeFolder()) + "/FolvexScan"; }

std::string UserSetupIniPath() { return base::UserSetupIniIn(Ports().platform->HomeFolder()); }

// The whole value: a path is read back as long as it was saved, not cut to an INI
// buffer.
std::optional<std::string> ReadKey(const std::string& file, const std::string& key) {
  // A bufferSize of std::string::npos keeps the whole value uncut.
  std::string value = inifiles::GetPrivateProfileString(kDefaultPathsSection, key, kAbsent, std::string::npos, file);
  // A key present with an empty value gives empty text, not nullopt, so it still counts as held.
  if (value == kAbsent) return std::nullopt;
  return value;
}

bool AnySetupIniExists() { return FileExists(SetupIniPath()) || FileExists(UserSetupIniPath()); }

std::string ReadSetupValue(const std::string& key) { return settings::WhereSetupValue(key).value; }

bool WriteKey(const std::string& file, const std::string& key, const std::string& value) {
  CIniFile ini;
  ini.SetPath(file);
  ini.SetSection(kDefaultPathsSection);
  ini.SetKey(key);
  ini.SetValue(value);
  // Logs only after a successful write.
  if (ini.LastReturnCode() == 0) return false;
  diagnostics::LogEntry(15, "<SaveRemoteScanPath>  Written.  sSetupIniPath='" + file + "'");
  return true;
}

// Creates the user's configuration folder one level at a time; false when it cannot.
bool MakeUserConfigFolder() {
  FileSystem& fs = *Ports().fs;
  try {
    // Creates the parent before the child: the XDG config home, then FolvexScan inside it. A
    // StationError from either gives false.
    for (const std::string& folder : {base::XdgConfigHome(Ports().platform->HomeFolder()), UserConfigFolder()})
      if (!fs.FolderExists(folder)) fs.CreateFolder(folder);
    return true;
  } catch (const base::StationError&) {
    return false;
  }
}

// Writes key=value where the next start reads it: beside the program when that file
// takes it, and into the user's own file when the program folder's refuses it or when
// the user's file already holds the key (its value would hide the other one).
void WriteSetupValue(const std::string& key, const std::string& value) {
  // The check comes before either file is touched, so a refused value writes nothing.
  if (!FitsSetupIni(value))
    throw base::StationError(base::kErrPathFileAccess, key + " holds a line break, which Setup.ini cannot keep");
  const std::string program = SetupIniPath();
  const std::string user = UserSetupIniPath();
  bool written = WriteKey(program, key, value);
  // A program-folder write that succeeds while the user's file already holds the key is written to
  // the user's file too. A failed program-folder write goes to the user's file, with its folder
  // made first.
  if (!written || ReadKey(user, key)) written = MakeUserConfigFolder() && WriteKey(user, key, value);
  if (!written)
    throw base::StationError(base::kErrPathFileAccess, key + " could not be written to Setup.ini: neither " + program +
                                                           " nor " + user + " could be written");
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the token is not
  // expanded again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// True when both name the same folder as paths: doubled or trailing separators and "."
// parts do not count (a HOME ending in "/" is the same home); letter case does.
bool SamePath(const std::string& a, const std::string& b) {
  const auto normal = [](const std::string& text) {
    std::filesystem::path path = std::filesystem::path(text).lexically_normal();
    // A trailing separator leaves an empty filename, so "/home/a/" compares as "/home/a". The root
    // "/" has no relative path and stays as it is.
    return path.has_relative_path() && !path.has_filename() ? path.parent_path() : path;
  };
  return normal(a) == normal(b);
}

}  // namespace

std::string GetFolderPath(int32_t folderId, int32_t /*flags*/) {
  std::string path;
  diagnostics::RunReported("GetFolderPath", [&](diagnostics::Step& step) {
    step(2);
    path = TrimNull(Ports().platform->SpecialFolderPath(folderId));
  });
  return path;
}

// With no NUL, find gives npos, which keeps the whole text.
std::string TrimNull(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string SettingsPathAsSet() {
  const std::string documents = GetFolderPath(kFolderDocuments, 0);
  // Without either Setup.ini the documents folder is the answer; with one but no SettingsFolder
  // key, the result is empty.
  if (!AnySetupIniExists()) return documents;
  std::string result = ReadSetupValue("SettingsFolder");
  ReplaceAll(result, kMyDocumentsToken, documents);
  return result;
}

std::string GetSettingsPath() {
  std::string result;
  diagnostics::RunReported("GetSettingsPath", [&](diagnostics::Step& step) {
    step(1);
    result = SettingsPathAsSet();
    step(3);
    FileSystem& fs = *Ports().fs;
    // A blank result is returned without creating anything.
    if (!base::Trim(result).empty() && !fs.FolderExists(result)) fs.CreateFolder(result);
  });
  return result;
}

std::string TempSettingsPathAsSet() {
  const std::string appData = GetFolderPath(kFolderApplicationData, 0);
  // An empty application-data path falls back to the settings folder as set.
  return appData.empty() ? SettingsPathAsSet() : appData + "/FolvexTemp";
}

std::string GetTempSettingsPath() {
  std::string result;
  diagnostics::RunReported("GetTempSettingsPath", [&](diagnostics::Step& step) {
    step(1);
    result = TempSettingsPathAsSet();
    step(3);
    FileSystem& fs = *Ports().fs;
    if (!fs.FolderExists(result)) fs.CreateFolder(result);
  });
  return result;
}

std::string GetRemoteScanPath() {
  std::string result;
  diagnostics::RunReported("GetRemoteScanPath", [&](diagnostics::Step& step) {
    step(1);
    GetFolderPath(kFolderDocuments, 0);
    step(2);
    for (const std::string& setupIni : {SetupIniPath(), UserSetupIniPath()}) {
      diagnostics::LogEntry(15, "<GetRemoteScanPath>  sSetupIniPath='" + setupIni + "'");
      if (!FileExists(setupIni))
        diagnostics::LogEntry(15, "<GetRemoteScanPath>  File does not exist.  sSetupIniPath='" + setupIni + "'");
    }
    step(3);
    result = ReadSetupValue("RemoteScanPath");
    FileSystem& fs = *Ports().fs;
    step(4);
    // There are four outcomes. A blank path is logged, an existing folder is logged,
    // FixedRemoteFolder is created, and any other missing path is logged and shown in a box. The
    // path is returned in every case.
    if (result.empty()) {
      diagnostics::LogEntry(15, "<GetRemoteScanPath>  RemoteScanPath is blank.");
    } else if (step(5), fs.FolderExists(result)) {
      diagnostics::LogEntry(15, "<GetRemoteScanPath>  RemoteScanPath exist.");
    } else if (step(6), SamePath(result, FixedRemoteFolder())) {
      fs.CreateFolder(result);
    } else {
      step(7);
      diagnostics::LogEntry(15, "<GetRemoteScanPath>  Path not found.  sIniValue='" + result + "'");
      Ports().desktop->MsgBox(
          "The Remote Scan Path " + result +
              " is not currently available. If the path has changed or you would like to check for it then press "
              "the \"Set Remote Scan\" button and try to navigate to the correct Remote UserFolders Directory. "
              "Otherwise, consult with your Network Administrator.",
          vbOKOnly, "Remote Scan Path Not Found");
    }
  });
  return result;
}

bool SaveRemoteScanPath(const std::string& sRemoteScanPath) {
  // Both failures of WriteSetupValue reach RunReported as a thrown StationError, and the result is
  // RunReported's.
  return diagnostics::RunReported("SaveRemoteScanPath", [&](diagnostics::Step& step) {
    step(1);
    GetFolderPath(kFolderDocuments, 0);
    step(2);
    WriteSetupValue("RemoteScanPath", sRemoteScanPath);
  });
}

bool FitsSetupIni(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

std::string FixedRemoteFolder() { return Ports().platform->HomeFolder() + "/FolvexScan"; }

namespace settings {

SetupValue WhereSetupValue(const std::string& key) {
  // The user's file comes first, and a key found there, even empty, ends the search.
  for (const std::string& file : SetupIniFiles(/*userFirst=*/true))
    if (auto value = ReadKey(file, key)) return {*value, file};
  // When neither file holds the key, value and file are both empty.
  return {};
}

std::vector<std::string> SetupIniFiles(bool userFirst) {
  if (userFirst) return {UserSetupIniPath(), SetupIniPath()};
  return {SetupIniPath(), UserSetupIniPath()};
}

}  // namespace settings

}  // namespace folvex
