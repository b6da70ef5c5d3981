#pragma once
// What the service checks before it starts: the server root exists, is a folder and can
// be written by the account the service runs as, and the watch folder lies inside it.
#include <string>

namespace folvex::ocr_program {

// One line naming the folder and the fix; empty when the service can start.
std::string ServerFolderProblem(const std::string& root, const std::string& watchFolder);

}  // namespace folvex::ocr_program
