#pragma once
// Small file-system helpers; each reports its own failure and then answers false.
#include <string>

namespace folvex {

// Creates parent/name (or parent alone when name is blank) when it is missing; true
// when it created it.
bool fsoCreateFolder(const std::string& parent, const std::string& name);
bool fsoFolderExists(const std::string& path);
// Whether the file exists; when it does not, passes "<path>\r\nFile not found." to
// ShowMessage with the two flags.
bool fsoFileExists(const std::string& path, bool showMessage, bool log);
// Shows text in a box and/or logs it (message type 10), as the flags say.
void ShowMessage(const std::string& text, bool showMessage, bool log);

}  // namespace folvex
