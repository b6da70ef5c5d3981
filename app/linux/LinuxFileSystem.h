#pragma once
// The file-system object on Linux. A file without its owner's write permission counts
// as read-only: deletions stop at it with "Permission denied" instead of forcing it.
#include "ports/FileSystem.h"

namespace folvex {

class LinuxFileSystem : public FileSystem {
 public:
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  int64_t FileLength(const std::string& path) override;
  void CreateFolder(const std::string& path) override;
  void DeleteFolder(const std::string& path) override;
  void DeleteFile(const std::string& pattern) override;
  void CopyFile(const std::string& from, const std::string& to, bool overwrite) override;
  void CopyFolder(const std::string& from, const std::string& to, bool overwrite) override;
  std::vector<std::string> ListFiles(const std::string& folder) override;
  std::vector<std::string> ListFolders(const std::string& folder) override;
};

}  // namespace folvex
