#pragma once
// The file-system object: tests, one-level folder creation, deletions that never force
// read-only items, copies and listings. Failures throw StationError with the numbers
// the messages print (70 permission denied, 58 exists, 53 file not found, ...).
#include <cstdint>
#include <string>
#include <vector>

namespace folvex {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool FileExists(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  // Length in bytes; throws when the file cannot be read.
  virtual int64_t FileLength(const std::string& path) = 0;

  // Creates one level: the parent must exist. Throws 58 when the path exists.
  virtual void CreateFolder(const std::string& path) = 0;
  // Deletes a folder with everything in it. Throws 76 when it is missing.
  virtual void DeleteFolder(const std::string& path) = 0;
  // Deletes the files matching a name that may hold the wildcards * and ? in its
  // last part. Throws 53 when nothing matches.
  virtual void DeleteFile(const std::string& pattern) = 0;
  virtual void CopyFile(const std::string& from, const std::string& to, bool overwrite) = 0;
  virtual void CopyFolder(const std::string& from, const std::string& to, bool overwrite) = 0;

  // Names (not paths) of the files / sub-folders of a folder, sorted.
  virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
  virtual std::vector<std::string> ListFolders(const std::string& folder) = 0;
};

}  // namespace folvex
