#include "settings/SpecialFolders.h"

#include <filesystem>

#include "base/AppTitle.h"
#include "base/Ports.h"
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "settings/IniFile.h"
#include "settings/TextFiles.h"

namespace folvex {

namespace {

const char* const kSection = "DEFAULTPATHS";
const char* const kMyDocumentsToken = "*My Documents*";

std::string SetupIniPath() { return Ports().platform->ProgramFolder() + "/Setup.ini"; }

std::string ReadSetupValue(const std::string& key) {
  CIniFile ini;
  ini.SetPath(SetupIniPath());
  ini.SetSection(kSection);
  ini.SetKey(key);
  return ini.Value();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The fixed remote folder that is created when it is configured but missing.
std::string FixedRemoteFolder() { return Ports().platform->HomeFolder() + "/FolvexScan"; }

// True when both name the same folder as paths: doubled or trailing separators and "."
// parts do not count (a HOME ending in "/" is the same home); letter case does.
bool SamePath(const std::string& a, const std::string& b) {
  const auto normal = [](const std::string& text) {
    std::filesystem::path path = std::filesystem::path(text).lexically_normal();
    return path.has_relative_path() && !path.has_filename() ? path.parent_path() : path;
  };
  return normal(a) == normal(b);
}

}  // namespace

std::string GetFolderPath(int32_t folderId, int32_t /*flags*/) {
  std::string path;
  RunReported("GetFolderPath", [&](Step& step) {
    step(2);
    path = TrimNull(Ports().platform->SpecialFolderPath(folderId));
  });
  return path;
}

std::string TrimNull(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string GetSettingsPath() {
  std::string result;
  RunReported("GetSettingsPath", [&](Step& step) {
    step(1);
    const std::string documents = GetFolderPath(kFolderDocuments, 0);
    step(2);
    if (FileExists(SetupIniPath())) {
      result = ReadSetupValue("SettingsFolder");
      ReplaceAll(result, kMyDocumentsToken, documents);
    } else {
      result = documents;
    }
    step(3);
    FileSystem& fs = *Ports().fs;
    if (!Trim(result).empty() && !fs.FolderExists(result)) fs.CreateFolder(result);
  });
  return result;
}

std::string GetTempSettingsPath() {
  std::string result;
  RunReported("GetTempSettingsPath", [&](Step& step) {
    step(1);
    const std::string appData = GetFolderPath(kFolderApplicationData, 0);
    step(2);
    result = appData.empty() ? GetSettingsPath() : appData + "/FolvexTemp";
    step(3);
    FileSystem& fs = *Ports().fs;
    if (!fs.FolderExists(result)) fs.CreateFolder(result);
  });
  return result;
}

std::string GetRemoteScanPath() {
  std::string result;
  RunReported("GetRemoteScanPath", [&](Step& step) {
    step(1);
    GetFolderPath(kFolderDocuments, 0);
    step(2);
    const std::string setupIni = SetupIniPath();
    LogEntry(15, "<GetRemoteScanPath>  sSetupIniPath='" + setupIni + "'");
    step(3);
    if (FileExists(setupIni))
      result = ReadSetupValue("RemoteScanPath");
    else
      LogEntry(15, "<GetRemoteScanPath>  File does not exist.  sSetupIniPath='" + setupIni + "'");
    FileSystem& fs = *Ports().fs;
    step(4);
    if (result.empty()) {
      LogEntry(15, "<GetRemoteScanPath>  RemoteScanPath is blank.");
    } else if (step(5), fs.FolderExists(result)) {
      LogEntry(15, "<GetRemoteScanPath>  RemoteScanPath exist.");
    } else if (step(6), SamePath(result, FixedRemoteFolder())) {
      fs.CreateFolder(result);
    } else {
      step(7);
      LogEntry(15, "<GetRemoteScanPath>  Path not found.  sIniValue='" + result + "'");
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

void SaveRemoteScanPath(const std::string& sRemoteScanPath) {
  RunReported("SaveRemoteScanPath", [&](Step& step) {
    step(1);
    GetFolderPath(kFolderDocuments, 0);
    step(2);
    CIniFile ini;
    ini.SetPath(SetupIniPath());
    ini.SetSection(kSection);
    ini.SetKey("RemoteScanPath");
    ini.SetValue(sRemoteScanPath);
  });
}

}  // namespace folvex
