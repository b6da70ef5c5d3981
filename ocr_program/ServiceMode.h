#pragma once
// Service mode, the server side of the remote route: "folvex-ocr serve ROOT" watches
// every user's queue folder under the watch folder (ROOT/OcrQueue unless named). Once a
// queue folder holds "message.msg", each page image ("*.tif") queued there becomes one
// searchable PDF in that user's inbox (ROOT/FilesToArchive/<user>, letter case
// ignored), titled by the image's name ("ScannerRemoteOCR..." images get the next
// Scanner-<n>.pdf); the image goes, and "message.msg" goes once no image waits. Each
// image is taken once, also with several services on one watch folder. The watch
// folder's line in ROOT/Manager/WatchPath.txt ("<folder>;<pages waiting>", CR LF) is
// kept true while it works. An image that cannot be made into a document moves to
// ROOT/Manager/OcrErrors/<user>/ beside a ".txt" note saying why.
#include <chrono>
#include <memory>
#include <string>

#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

struct ServiceSettings {
  std::string root;
  std::string watchFolder;            // empty: root + "/OcrQueue"
  // Of every document (the queue carries no ticket): an English name or Tesseract's code
  // of an installed language (InstalledLanguage).
  std::string language = "English";
  bool removeBlankPages = false;
};

class ServiceMode {
 public:
  // Throws RecognitionError for a language without recognition data.
  explicit ServiceMode(ServiceSettings settings);
  ~ServiceMode();

  // Works until stop is set; looks at the queues every poll.
  int Run(std::chrono::milliseconds poll, const volatile bool* stop);
  // One look at every queue folder; the number of images taken.
  int TakeQueuedImages();
  // The pages of the images waiting in the queue folders (also those being worked on).
  long PagesWaiting() const;
  // Writes the watch folder's line of WatchPath.txt when its count changed.
  void UpdateWatchPath();

 private:
  void TakeFolder(const std::string& queue, const std::string& user, int& taken);
  void Handle(const std::string& queue, const std::string& user, const std::string& claimed,
              const std::string& original);
  void KeepAsFailed(const std::string& queue, const std::string& user, const std::string& claimed,
                    const std::string& original, const std::string& reason);

  ServiceSettings settings_;
  std::unique_ptr<Recogniser> recogniser_;
  long written_ = -1;  // the count last written to WatchPath.txt
};

}  // namespace folvex::ocr_program
