/*
 * Wraps folder and file tests in RunReported, so a failure is reported under the helper's name and
 * the result stays false. fsoCreateFolder tests with fsoFolderExists before it creates, and
 * fsoFileExists hands a missing file to ShowMessage.
 */
#include "jobs/FileSystemHelpers.h"

#include "base/AppTitle.h"
#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "ports/Ports.h"

namespace folvex {

bool fsoCreateFolder(const std::string& parent, const std::string& name) {
  bool created = false;
  diagnostics::RunReported("fsoCreateFolder", [&](diagnostics::Step& step) {
    step(1);
    // A name of only spaces counts as blank: the parent alone is created.
    const std::string path = base::Trim(name).empty() ? parent : parent + "/" + name;
    step(2);
    // An existing folder gives false, as does an empty path, even with nothing failing.
    if (!fsoFolderExists(path) && !path.empty()) {
      Ports().fs->CreateFolder(path);
      created = true;
    }
  });
  return created;
}

bool fsoFolderExists(const std::string& path) {
  bool exists = false;
  diagnostics::RunReported("fsoFolderExists", [&](diagnostics::Step& step) {
    step(1);
    // A blank path is false without asking the file system.
    exists = !base::Trim(path).empty() && Ports().fs->FolderExists(path);
  });
  return exists;
}

bool fsoFileExists(const std::string& path, bool showMessage, bool log) {
  bool exists = false;
  diagnostics::RunReported("fsoFileExists", [&](diagnostics::Step& step) {
    step(1);
    exists = !base::Trim(path).empty() && Ports().fs->FileExists(path);
    step(2);
    // Both flags false makes a missing file a silent false.
    if (!exists) ShowMessage(path + "\r\nFile not found.", showMessage, log);
  });
  return exists;
}

void ShowMessage(const std::string& text, bool showMessage, bool log) {
  diagnostics::RunReported("ShowMessage", [&](diagnostics::Step& step) {
    step(1);
    if (showMessage) Ports().desktop->MsgBox(text, vbOKOnly + vbExclamation, base::kAppTitle);
    step(2);
    if (log) diagnostics::LogEntry(10, text);
  });
}

}  // namespace folvex
