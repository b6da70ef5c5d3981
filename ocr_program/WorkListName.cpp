#include "ocr_program/WorkListName.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "base/RawIo.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program {

namespace {

constexpr const char* kIdFile = "OcrWorkList.id";
constexpr size_t kIdLength = 16;

bool IsId(const std::string& text) {
  return text.size() == kIdLength && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string NewId() {
  std::random_device random;
  std::string id;
  while (id.size() < kIdLength) id += "0123456789abcdef"[random() % 16];
  return id;
}

// The root's id: read, or made under a name of its own and put in place only where none
// is, so that of services starting together all keep the first one's.
std::string RootId(const FolderHandle& manager) {
  const std::string file = manager.path() + "/" + kIdFile;
  if (!manager.StatusOf(kIdFile)) {
    const std::string id = NewId();
    const std::string made = "." + std::string(kIdFile) + "." + id;
    if (!manager.WriteFile(made, id + "\n"))
      throw std::runtime_error(file + " cannot be made: " + std::strerror(errno));
    manager.Rename(made, manager, kIdFile, false);  // EEXIST: another service was first
    manager.Remove(made);
  }
  std::string text;
  const Descriptor fd = manager.OpenFile(kIdFile);
  if (!fd.valid() || !base::ReadAll(fd.get(), text))
    throw std::runtime_error(file + " cannot be read: " + std::strerror(errno));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!IsId(text)) throw std::runtime_error(file + " holds no work list id: remove it, and a new one is made");
  return text;
}

}  // namespace

std::string WorkListName(const FolderHandle& manager, const std::string& root, const std::string& watchFolder) {
  // A path that cannot be resolved is named as given (inRoot empty), which still names one list.
  std::error_code error;
  const fs::path inRoot =
      fs::weakly_canonical(watchFolder, error).lexically_relative(fs::weakly_canonical(root, error));
  return "folvex-ocr:" + RootId(manager) + ":" + (inRoot.empty() ? watchFolder : inRoot.string());
}

}  // namespace folvex::ocr_program
