#pragma once
// Paths written by a Windows server ("\\server\share\DM", "S:\Scans") as paths of this
// computer. The [PathMap] section of Setup.ini names, for each Windows prefix, the
// folder where that share is mounted:
//
//   [PathMap]
//   \\docserver\scans=/mnt/scans
//   S:\=/mnt/s-drive
//
// The longest prefix that matches wins; prefixes match ignoring letter case, at a
// folder boundary, with "\" and "/" alike; the rest of the path has its "\" turned to
// "/". The station and the OCR program both map the server's paths through it.
#include <optional>
#include <string>
#include <vector>

namespace folvex::inifiles {

struct PathMapEntry {
  std::string prefix;      // as written in Setup.ini
  std::string mountPoint;  // a folder of this computer
};

// The [PathMap] entries of the files, in their order.
std::vector<PathMapEntry> ReadPathMap(const std::vector<std::string>& setupIniFiles);

// The path with every backslash turned to "/".
std::string WithForwardSlashes(std::string text);

struct MappedPath {
  std::string path;                   // the path of this computer; the path unchanged without a match
  std::optional<PathMapEntry> entry;  // the entry that matched
};
MappedPath MapPath(const std::string& path, const std::vector<PathMapEntry>& map);

// True for "\\server\share...", "X:" followed by a separator or nothing, and any path
// holding "\".
bool LooksLikeWindowsPath(const std::string& path);

// The serverpath.txt of a working folder (sTempSettingsPath): the server root, one line.
inline std::string ServerPathFileIn(const std::string& workingFolder) { return workingFolder + "/serverpath.txt"; }

}  // namespace folvex::inifiles
