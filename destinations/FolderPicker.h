#pragma once
// The folder picker that chooses the remote scan root.
#include <string>

namespace folvex::destinations {

// Shows the desktop's folder picker, which starts at the top of the file system and
// accepts only folders; the chosen folder's full path, or empty text when none was
// chosen. A failure of the picker is shown in a box and gives what was obtained.
std::string FolderBrowse();

}  // namespace folvex::destinations
