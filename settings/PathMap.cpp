#include "settings/PathMap.h"

#include "base/Text.h"
#include "diagnostics/ErrorReport.h"
#include "diagnostics/RunDiagnostics.h"
#include "ports/Ports.h"
#include "settings/SpecialFolders.h"
#include "settings/TextFiles.h"

namespace folvex::settings {

namespace {

// The share or drive a Windows path starts with ("\\server\share", "S:"), for the
// example line of the report.
std::string ShareOf(const std::string& path) {
  const std::string slashed = inifiles::WithForwardSlashes(path);
  if (slashed.rfind("//", 0) == 0) {
    const size_t server = slashed.find('/', 2);
    const size_t share = server == std::string::npos ? std::string::npos : slashed.find('/', server + 1);
    return path.substr(0, share);
  }
  if (slashed.size() >= 2 && slashed[1] == ':') return path.substr(0, 2) + "\\";
  return path;
}

// Each path once a run: the log and the boxes are not repeated at every look-up.
bool FirstTime(const std::string& what) { return diagnostics::FirstTimeThisRun("<PathMap> " + what); }

}  // namespace

std::vector<inifiles::PathMapEntry> ReadPathMap() { return inifiles::ReadPathMap(SetupIniFiles(/*userFirst=*/true)); }

std::string PathFromServerFile(const std::string& path, const std::string& sourceFile) {
  if (path.empty()) return path;
  const inifiles::MappedPath mapped = inifiles::MapPath(path, ReadPathMap());
  if (mapped.entry && FirstTime("mapped " + path + " from " + sourceFile))
    diagnostics::LogEntry(1, "<PathMap>  '" + path + "' from " + sourceFile + " is '" + mapped.path + "'  ([PathMap] " +
                                 mapped.entry->prefix + "=" + mapped.entry->mountPoint + ")");
  if (inifiles::LooksLikeWindowsPath(mapped.path) && FirstTime("unmapped " + mapped.path + " from " + sourceFile)) {
    const std::string files = SetupIniFiles(false)[0];
    diagnostics::LogEntry(1, "<PathMap>  '" + mapped.path + "' from " + sourceFile +
                                 " is a Windows path that no [PathMap] entry of Setup.ini maps.");
    Ports().desktop->MsgBox(
        "The path " + mapped.path + " in " + sourceFile +
            " is a Windows path, which this computer cannot open. Add a line for it to the [PathMap] section of "
            "Setup.ini (" +
            files +
            ") naming the folder where that share is mounted, for example:\r\n\r\n"
            "[PathMap]\r\n" +
            ShareOf(mapped.path) +
            "=/mnt/scans\r\n\r\n"
            "Then restart the station. Otherwise, consult with your System Administrator.",
        vbOKOnly, "Server Path Not Mapped");
  }
  return mapped.path;
}

std::string ReadServerPathFile(const std::string& file) {
  // A missing file is no lock to wait out: start-up goes on at once without a server root.
  if (!FileExists(file)) return "";
  return PathFromServerFile(base::WithoutLineEnds(File2String(file)), file);
}

}  // namespace folvex::settings
