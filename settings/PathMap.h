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
// "/". Every path the station reads from the server's files (serverpath.txt,
// WatchPath.txt) goes through it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace folvex::settings {

struct PathMapEntry {
  std::string prefix;      // as written in Setup.ini
  std::string mountPoint;  // a folder of this computer
};

// The [PathMap] entries: the user's Setup.ini first, then the program folder's, so that
// of one prefix in both the user's wins.
std::vector<PathMapEntry> ReadPathMap();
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

// A path read from sourceFile (a server file) as a path of this computer, mapped by
// [PathMap]. Each mapping is logged once a run; a path that still looks like a Windows
// path is reported once a run (log and box), naming the file and the section to add.
std::string PathFromServerFile(const std::string& path, const std::string& sourceFile);

// The server root that serverpath.txt names: the whole file without the line breaks that
// end it (as "echo path > serverpath.txt" writes), mapped by [PathMap]; empty when the
// file cannot be read.
std::string ReadServerPathFile(const std::string& file);
// The serverpath.txt of a working folder (sTempSettingsPath).
inline std::string ServerPathFileIn(const std::string& workingFolder) { return workingFolder + "/serverpath.txt"; }

}  // namespace folvex::settings
