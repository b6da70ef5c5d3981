#pragma once
// Replacing a file's whole content so that a failure at any point (a full disk, a size
// limit, a failing close, the program killed) leaves the old file as it was: the new
// content goes to a temporary file in the same folder, is flushed to disk, and is then
// renamed over the old file in one step.
#include <string>

namespace folvex::base {

// True when path holds content afterwards. A replaced file keeps its permission bits
// and owner; a symbolic link is followed, so the file it names is replaced. False with
// errno set when that failed; no temporary file is left behind.
bool ReplaceFile(const std::string& path, const std::string& content);

// The name of the temporary file that takes a file's new content beside it, for the
// given attempt (from 1): hidden, and holding the thread's id, which is unique among the
// threads that run; creating it with O_EXCL passes over a name another computer's thread,
// or a killed process, left behind.
std::string ReplacementName(const std::string& fileName, int attempt);

}  // namespace folvex::base
