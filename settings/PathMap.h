#pragma once
// Paths read from the server's files (serverpath.txt, WatchPath.txt) as paths of this
// computer, mapped by the [PathMap] sections of the station's Setup.ini files
// (inifiles/PathMapping.h).
#include <string>
#include <vector>

#include "inifiles/PathMapping.h"

namespace folvex::settings {

// The [PathMap] entries: the user's Setup.ini first, then the program folder's, so that
// of one prefix in both the user's wins.
std::vector<inifiles::PathMapEntry> ReadPathMap();
// A path read from sourceFile (a server file) as a path of this computer, mapped by
// [PathMap]. Each mapping is logged once a run; a path that still looks like a Windows
// path is reported once a run (log and box), naming the file and the section to add.
std::string PathFromServerFile(const std::string& path, const std::string& sourceFile);

// The server root that serverpath.txt names: the whole file without the line breaks that
// end it (as "echo path > serverpath.txt" writes), mapped by [PathMap]; empty when the
// file cannot be read.
std::string ReadServerPathFile(const std::string& file);

}  // namespace folvex::settings
