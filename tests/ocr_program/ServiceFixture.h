#pragma once
// A server root for the OCR service's tests: users' inboxes, the watch folder with one
// queue folder per user, Manager/WatchPath.txt, and a clock the test moves on.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "OcrProgramTest.h"
#include "ocr_program/ServiceMode.h"

namespace folvex::ocr_program::testing {

extern const std::vector<std::string> kServiceLines;

class ServiceFixture : public OcrProgramTest {
 protected:
  void SetUp() override;

  // An image queued as the station queues it: the image first, then the marker.
  void Queue(const std::string& user, const std::string& name, bool marker = true);
  std::filesystem::path Inbox(const std::string& user) const { return server_ / "FilesToArchive" / user; }
  std::filesystem::path Errors(const std::string& user) const { return server_ / "Manager" / "OcrErrors" / user; }
  std::string WatchPathText() const { return FileText(server_ / "Manager" / "WatchPath.txt"); }
  std::string Line(int pages) const { return watch_.string() + ";" + std::to_string(pages) + "\r\n"; }

  ServiceSettings Settings() const {
    ServiceSettings settings;
    settings.root = server_.string();
    return settings;
  }
  // A service on the test's clock.
  ServiceMode Service(ServiceSettings settings);
  // Moves the clock on by seconds and looks at the queues: the images taken.
  int Poll(ServiceMode& service, int seconds = 1);

  std::filesystem::path server_;
  std::filesystem::path watch_;
  std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
};

}  // namespace folvex::ocr_program::testing
