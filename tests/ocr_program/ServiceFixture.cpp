/*
 * Builds a server root under root_ with inboxes and queue folders for two users, plus a Manager
 * folder whose WatchPath.txt already holds another service's line. Pages are queued the way the
 * station queues them. ServiceMode runs on a clock that only Poll moves forward.
 */
#include "ServiceFixture.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {

const std::vector<std::string> kServiceLines = {"Delivery note for the north warehouse", "Twelve pallets arrived"};

void ServiceFixture::SetUp() {
  OcrProgramTest::SetUp();
  server_ = root_ / "dm server";
  watch_ = server_ / "OcrQueue";
  // A queue folder finds its user's inbox in any letter case.
  fs::create_directories(server_ / "FilesToArchive" / "Alice");
  fs::create_directories(server_ / "FilesToArchive" / "Front Desk");
  for (const char* user : {"Alice", "front desk"}) fs::create_directories(watch_ / user);
  fs::create_directories(server_ / "Manager");
  // Another service's watch folder, whose line is left alone.
  WriteText(server_ / "Manager" / "WatchPath.txt", "/srv/other queue;17\r\n");
}

void ServiceFixture::Queue(const std::string& user, const std::string& name, bool marker) {
  WriteTextPage((watch_ / user / name).string(), TextPage{kServiceLines});
  if (marker) WriteText(watch_ / user / "message.msg", "");
}

ServiceMode ServiceFixture::Service(ServiceSettings settings) {
  // The clock lambda captures this, so the service must not outlive the fixture. It sees now_ as
  // Poll advances it.
  return ServiceMode(std::move(settings), [this] { return now_; });
}

// The clock moves before the queues are read, so every Poll after the first sees files at least a
// second older.
int ServiceFixture::Poll(ServiceMode& service, int seconds) {
  now_ += std::chrono::seconds(seconds);
  return service.TakeQueuedImages();
}

}  // namespace folvex::ocr_program::testing
