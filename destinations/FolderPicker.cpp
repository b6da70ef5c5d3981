/*
 * Wraps the desktop's folder picker: the chosen path comes back through TrimNull, and any
 * exception is shown in a message box instead of propagating.
 */
#include "destinations/FolderPicker.h"

#include "base/AppTitle.h"
#include "base/StationError.h"
#include "ports/Ports.h"
#include "settings/SpecialFolders.h"

namespace folvex::destinations {

std::string FolderBrowse() {
  std::string path;
  try {
    path = TrimNull(Ports().desktop->BrowseForFolder("Select a Folder to Scan to"));
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    Ports().desktop->MsgBox("Function FolderBrowse failed with error " + error.description +
                                ". Please notify your System Administrator or Folvex Vendor of this error.",
                            vbOKOnly, base::kAppTitle);
  }
  // Empty when the picker or TrimNull threw, because path is assigned only after both finish.
  return path;
}

}  // namespace folvex::destinations
