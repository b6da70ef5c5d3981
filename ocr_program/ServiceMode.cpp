#include "ocr_program/ServiceMode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/RawIo.h"
#include "base/ReplaceFile.h"
#include "base/Text.h"
#include "ocr/HandOff.h"
#include "ocr_program/Claim.h"
#include "ocr_program/JobDelivery.h"
#include "ocr_program/OfficeFolders.h"
#include "ocr_program/SearchablePdf.h"
#include "pages/TiffHandle.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program {

namespace {


bool IsPageImage(const std::string& name) {
  return name.size() > 4 && name[0] != '.' && EndsWithIgnoreCase(name, ".tif");
}

std::vector<std::string> Entries(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code kind;
    if (folders ? it->is_directory(kind) : it->is_regular_file(kind)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool AnyImageWaits(const std::string& queue) {
  for (const std::string& name : Entries(queue, false))
    if (IsPageImage(name)) return true;
  return false;
}

// The title of a queued image's document: its name without ".tif"; none for the name
// the station gives an untitled job.
std::string TitleOf(const std::string& image) {
  const std::string stem = image.substr(0, image.size() - 4);
  return StartsWithIgnoreCase(stem, kRemoteOcrImageStem) ? "" : stem;
}

// A reason as the user knows the image: its claim name, which the errors of reading it
// carry, made its own name again.
std::string AsTheUserNamesIt(std::string reason, const std::string& claimed, const std::string& original) {
  for (size_t at = reason.find(claimed); at != std::string::npos; at = reason.find(claimed, at + original.size()))
    reason.replace(at, claimed.size(), original);
  return reason;
}

// Holds an exclusive lock on a file for its life (none when it cannot be had).
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

ServiceMode::ServiceMode(ServiceSettings settings) : settings_(std::move(settings)) {
  if (settings_.watchFolder.empty()) settings_.watchFolder = settings_.root + "/OcrQueue";
  const std::string code = InstalledLanguage(settings_.language);
  if (code.empty()) throw RecognitionError("no recognition for the language '" + settings_.language + "'");
  recogniser_ = std::make_unique<Recogniser>(code);
  std::error_code error;
  fs::create_directories(settings_.watchFolder, error);
}

ServiceMode::~ServiceMode() = default;

int ServiceMode::Run(std::chrono::milliseconds poll, const volatile bool* stop) {
  // The count of waiting pages is published at each poll and after each image, so that it
  // counts every image once: each count opens every queued image.
  while (!(stop && *stop)) {
    UpdateWatchPath();
    TakeQueuedImages();
    std::this_thread::sleep_for(poll);
  }
  return 0;
}

long ServiceMode::PagesWaiting() const {
  long pages = 0;
  for (const std::string& user : Entries(settings_.watchFolder, true)) {
    const std::string queue = settings_.watchFolder + "/" + user;
    for (const std::string& name : Entries(queue, false)) {
      const std::optional<ClaimName> claim = ParseClaimName(name);
      if (!IsPageImage(claim ? claim->original : name)) continue;
      try {
        pages += pages::CountTiffPages(queue + "/" + name, false);
      } catch (const std::exception&) {
        // an image that cannot be read waits with no page to recognise
      }
    }
  }
  return pages;
}

void ServiceMode::UpdateWatchPath() {
  const long pages = PagesWaiting();
  if (pages == written_) return;
  const std::string manager = settings_.root + "/Manager";
  std::error_code error;
  fs::create_directories(manager, error);
  // Services of other watch folders keep their lines in the same file.
  FileLock lock(manager + "/.WatchPath.lock");
  const std::string path = manager + "/WatchPath.txt";
  const std::string old = ReadWholeFile(path).value_or("");
  std::string text;
  size_t start = 0;
  while (start < old.size()) {
    size_t end = old.find("\r\n", start);
    const std::string line = old.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? old.size() : end + 2;
    if (line.empty() || line.substr(0, line.find(';')) == settings_.watchFolder) continue;
    text += line + "\r\n";
  }
  text += settings_.watchFolder + ";" + std::to_string(pages) + "\r\n";
  if (ReplaceFile(path, text)) written_ = pages;
}

int ServiceMode::TakeQueuedImages() {
  int taken = 0;
  for (const std::string& user : Entries(settings_.watchFolder, true))
    TakeFolder(settings_.watchFolder + "/" + user, user, taken);
  return taken;
}

void ServiceMode::TakeFolder(const std::string& queue, const std::string& user, int& taken) {
  // Images left taken by a service that was killed are taken over first.
  for (const std::string& name : Entries(queue, false)) {
    const std::optional<ClaimName> claim = ParseClaimName(name);
    if (!claim || !IsPageImage(claim->original) || !Abandoned(*claim)) continue;
    if (const std::optional<std::string> claimed = Claim(queue, name)) {
      ++taken;
      Handle(queue, user, *claimed, claim->original);
      UpdateWatchPath();
    }
  }
  const std::optional<std::string> marker = FindIgnoringCase(queue, kQueueMarker, false);
  if (!marker) return;
  for (const std::string& name : Entries(queue, false)) {
    if (!IsPageImage(name)) continue;
    const std::optional<std::string> claimed = Claim(queue, name);
    if (!claimed) continue;  // another service took it first
    ++taken;
    Handle(queue, user, *claimed, name);
    UpdateWatchPath();
  }
  if (AnyImageWaits(queue)) return;
  std::error_code error;
  fs::remove(queue + "/" + *marker, error);
  // An image the station queued just now may have had its marker removed with the old
  // one: its marker is put back, as the station would write it.
  if (AnyImageWaits(queue)) ReplaceFile(queue + "/" + *marker, "");
}

void ServiceMode::Handle(const std::string& queue, const std::string& user, const std::string& claimed,
                         const std::string& original) {
  const std::string image = queue + "/" + claimed;
  // Kept under the image's own name until the image is delivered whole: an image queued
  // again after a failure delivers only the documents not yet delivered.
  const std::string record = queue + "/." + original + ".delivered";
  JobDocuments documents;
  try {
    const std::string users = settings_.root + "/FilesToArchive";
    const std::optional<std::string> inboxName = FindIgnoringCase(users, user, true);
    if (!inboxName) throw std::runtime_error("the user '" + user + "' has no inbox folder in " + users);
    PdfRequest request;
    request.pageFiles = {image};
    request.title = TitleOf(original);
    request.autoRotate = true;
    request.removeBlankPages = settings_.removeBlankPages;
    documents = WriteSearchablePdf(request, *recogniser_, [&](int n) {
      return queue + "/." + claimed + "-" + std::to_string(n + 1) + ".pdf";
    });
    const std::vector<std::string> names =
        DeliverDocuments(documents, users + "/" + *inboxName, request.title, record);
    std::error_code error;
    for (const std::string& pdf : documents.paths) fs::remove(pdf, error);
    fs::remove(image, error);
    fs::remove(record, error);
    std::fprintf(stderr, "folvex-ocr: %s (%s)\n", DeliveredLine(original, names, documents, *inboxName).c_str(),
                 (users + "/" + *inboxName).c_str());
  } catch (const std::exception& e) {
    std::error_code error;
    for (const std::string& pdf : documents.paths) fs::remove(pdf, error);
    KeepAsFailed(queue, user, claimed, original, AsTheUserNamesIt(e.what(), claimed, original));
  }
}

void ServiceMode::KeepAsFailed(const std::string& queue, const std::string& user, const std::string& claimed,
                               const std::string& original, const std::string& reason) {
  const std::string errors = settings_.root + "/Manager/OcrErrors/" + user;
  std::error_code error;
  fs::create_directories(errors, error);
  std::string kept = errors + "/" + original;
  for (int k = 1; fs::exists(fs::symlink_status(kept, error)); ++k) kept = errors + "/" + std::to_string(k) + "-" + original;
  if (::rename((queue + "/" + claimed).c_str(), kept.c_str()) != 0) {
    // Another file system: the image stays in the queue under a name no service takes.
    kept = queue + "/" + original + ".failed";
    ::rename((queue + "/" + claimed).c_str(), kept.c_str());
  }
  ReplaceFile(kept + ".txt", original + ": " + reason + "\r\n");
  std::fprintf(stderr, "folvex-ocr: %s/%s: %s; kept as %s\n", user.c_str(), original.c_str(), reason.c_str(),
               kept.c_str());
}

}  // namespace folvex::ocr_program
