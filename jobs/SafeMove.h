#pragma once
// Moving a job's files to another folder without ever losing them: within one file
// system a move is one rename; across file systems every file is copied and flushed to
// disk before any original is deleted.
#include <string>

namespace folvex::jobs {

// How a move went.
struct MoveOutcome {
  bool copied = false;        // copied, not renamed (another file system, or a refused rename)
  bool originalLeft = false;  // copied whole, but the original could not be deleted (wholly or in part)
};

// Moves the folder from onto to, an empty folder the caller made for it (the rename
// replaces it). Throws StationError when the folder could be neither renamed nor copied
// whole: a partial copy is removed again and the original stays as it was.
MoveOutcome MoveFolder(const std::string& from, const std::string& to);

// Moves the file from to the path to, which must not exist. The same guarantees.
MoveOutcome MoveFile(const std::string& from, const std::string& to);

}  // namespace folvex::jobs
