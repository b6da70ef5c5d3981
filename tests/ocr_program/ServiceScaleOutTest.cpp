// Several OCR services sharing one server root through a work list in a redis-server of
// the test's own, as services on several computers would: one of them is killed while it
// recognises, and every queued image still becomes exactly one document.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "OcrProgramTest.h"
#include "PrivateRedis.h"
#include "ocr_program/ServiceMode.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

const std::vector<std::string> kLines = {"Delivery note", "Twelve pallets"};
// Queue folders in the users' own spelling; inboxes in another letter case.
const std::map<std::string, std::string> kInboxOfQueue = {
    {"alice", "Alice"}, {"front desk", "Front Desk"}, {"J\xC3\xBCrgen", "J\xC3\xBCrgen"}};
constexpr int kImagesPerUser = 8;
constexpr const char* kStream = "folvex-ocr:OcrQueue:stream";

class ServiceScaleOutTest : public OcrProgramTest {
 protected:
  void SetUp() override {
    OcrProgramTest::SetUp();
    redis_ = std::make_unique<PrivateRedis>(root_.string());
    if (!redis_->Running()) GTEST_SKIP() << "redis-server could not be started (scripts/install-deps installs it)";
    server_ = root_ / "dm server";
    for (const auto& [queue, inbox] : kInboxOfQueue) {
      fs::create_directories(server_ / "FilesToArchive" / inbox);
      fs::create_directories(server_ / "OcrQueue" / queue);
    }
    fs::create_directories(server_ / "Manager");
  }
  void TearDown() override {
    for (const pid_t pid : services_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    redis_.reset();
    OcrProgramTest::TearDown();
  }

  // Small one-page images, each written whole under a hidden name and renamed into the
  // queue, then each user's marker, as the station queues them.
  void QueueImages() {
    TextPage page{kLines};
    page.widthInches = 3.0;
    page.heightInches = 1.0;
    for (const auto& [queue, inbox] : kInboxOfQueue) {
      const fs::path folder = server_ / "OcrQueue" / queue;
      for (int n = 1; n <= kImagesPerUser; ++n) {
        const std::string name = "Note " + std::to_string(n) + ".tif";
        WriteTextPage((folder / ("." + name)).string(), page);
        fs::rename(folder / ("." + name), folder / name);
      }
      WriteText(folder / "message.msg", "");
    }
  }

  pid_t StartService() {
    const pid_t pid = StartOcrProgram("folvex-ocr", {"serve", server_.string(), "--redis", redis_->Url(), "--lease", "5"},
                                      {});
    services_.push_back(pid);
    return pid;
  }

  // A service that holds an entry of the work list and a claim in a queue folder
  // ("<image>.ocr-<host>-<pid>"): it recognises. Its process id, or 0 when none does yet.
  pid_t OneThatRecognises() const {
    const std::string pending = redis_->Ask(std::string("XPENDING ") + kStream + " services - + 10");
    for (const pid_t pid : services_) {
      const std::string tail = "-" + std::to_string(pid);
      if (pending.find("/" + std::to_string(pid) + "\n") == std::string::npos) continue;
      for (const auto& [queue, inbox] : kInboxOfQueue)
        for (const std::string& name : EntriesOf(server_ / "OcrQueue" / queue))
          if (name[0] != '.' && name.find(".ocr-") != std::string::npos && name.size() > tail.size() &&
              name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            return pid;
    }
    return 0;
  }

  int Delivered() const {
    int documents = 0;
    for (const auto& [queue, inbox] : kInboxOfQueue)
      documents += static_cast<int>(EntriesOf(server_ / "FilesToArchive" / inbox).size());
    return documents;
  }

  bool QueuesEmpty() const {
    for (const auto& [queue, inbox] : kInboxOfQueue)
      if (!EntriesOf(server_ / "OcrQueue" / queue).empty()) return false;
    return true;
  }

  std::unique_ptr<PrivateRedis> redis_;
  fs::path server_;
  std::vector<pid_t> services_;
};

TEST_F(ServiceScaleOutTest, ThreeServicesOneKilledEveryImageDeliveredOnce) {
  QueueImages();
  for (int copy = 0; copy < 3; ++copy) StartService();

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  pid_t killed = 0;
  while (!killed && std::chrono::steady_clock::now() < deadline) {
    killed = OneThatRecognises();
    if (!killed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(killed, 0) << "no service was seen recognising";
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  services_.erase(std::find(services_.begin(), services_.end(), killed));

  while ((Delivered() < 3 * kImagesPerUser || !QueuesEmpty()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a further look by both
  for (const pid_t pid : services_) {
    kill(pid, SIGTERM);
    EXPECT_TRUE(EndedWell(pid));
  }
  services_.clear();

  std::vector<std::string> expected;
  for (int n = 1; n <= kImagesPerUser; ++n) expected.push_back("Note " + std::to_string(n) + ".pdf");
  std::sort(expected.begin(), expected.end());
  for (const auto& [queue, inbox] : kInboxOfQueue) {
    // A document delivered twice would be there a second time as "Note <n>-001.pdf".
    EXPECT_EQ(EntriesOf(server_ / "FilesToArchive" / inbox), expected) << inbox;
    EXPECT_EQ(EntriesOf(server_ / "OcrQueue" / queue), std::vector<std::string>{}) << queue;
  }
  EXPECT_TRUE(HasWords(PdfWords((server_ / "FilesToArchive" / "Front Desk" / "Note 3.pdf").string()), kLines));
  std::vector<std::string> failed;
  std::error_code error;
  for (fs::recursive_directory_iterator it(server_ / "Manager" / "OcrErrors", error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file()) failed.push_back(it->path().string());
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(redis_->Ask(std::string("XLEN ") + kStream), "0\n");
  EXPECT_EQ(redis_->Ask(std::string("XPENDING ") + kStream + " services").substr(0, 2), "0\n");
}

// Redis away when the service starts, then back: the folder claims choose meanwhile,
// and the work list once it answers.
TEST_F(ServiceScaleOutTest, WhileRedisIsAwayTheFolderClaimsChoose) {
  redis_->Stop();
  SteadyClock::time_point now = SteadyClock::time_point() + std::chrono::hours(1);
  ServiceSettings settings;
  settings.root = server_.string();
  settings.lease = std::chrono::seconds(5);
  settings.redis = ParseRedisUrl(redis_->Url());
  ServiceMode service(settings, [&now] { return now; });
  const fs::path alice = server_ / "OcrQueue" / "alice";
  TextPage page{kLines};
  page.heightInches = 1.0;
  WriteTextPage((alice / "First.tif").string(), page);
  WriteText(alice / "message.msg", "");

  EXPECT_EQ(service.TakeQueuedImages(), 0);  // seen once: not known to be complete
  now += std::chrono::seconds(2);
  EXPECT_EQ(service.TakeQueuedImages(), 1);
  EXPECT_EQ(EntriesOf(server_ / "FilesToArchive" / "Alice"), std::vector<std::string>{"First.pdf"});

  redis_ = std::make_unique<PrivateRedis>(root_.string());
  ASSERT_TRUE(redis_->Running());
  WriteTextPage((alice / "Second.tif").string(), page);
  WriteText(alice / "message.msg", "");
  EXPECT_EQ(service.TakeQueuedImages(), 0);
  now += std::chrono::seconds(2);
  EXPECT_EQ(service.TakeQueuedImages(), 1);
  EXPECT_EQ(EntriesOf(server_ / "FilesToArchive" / "Alice"), (std::vector<std::string>{"First.pdf", "Second.pdf"}));
  // Chosen through the list: the service is in its group, and the list is empty again.
  EXPECT_NE(redis_->Ask(std::string("XINFO CONSUMERS ") + kStream + " services").find("/" + std::to_string(getpid())),
            std::string::npos);
  EXPECT_EQ(redis_->Ask(std::string("XLEN ") + kStream), "0\n");
  EXPECT_TRUE(EntriesOf(alice).empty());
}

TEST_F(ServiceScaleOutTest, AWrongRedisUrlEndsTheServiceWithOneLine) {
  const CommandResult run = RunCommand(Quoted(OcrProgram()) + " serve " + Quoted(server_.string()) +
                                       " --redis redis://queue.office.lan:http");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output,
            "folvex-ocr: the Redis URL 'redis://queue.office.lan:http' has a wrong port (give redis://HOST[:PORT] or "
            "unix:PATH)\n");
}

}  // namespace
}  // namespace folvex::ocr_program::testing
