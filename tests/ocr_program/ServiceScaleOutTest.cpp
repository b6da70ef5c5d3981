// OCR services sharing one server root through a work list in a redis-server of the
// test's own, as services on several computers would: one of them is killed while it
// recognises, and every queued image still becomes exactly one document; a service whose
// Redis is away goes on with the folder claims; a wrong Redis URL.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "PrivateRedis.h"
#include "ServiceFixture.h"
#include "ocr_program/WorkListName.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

// The queue folders and their users' inboxes (found in any letter case).
const std::map<std::string, std::string> kInboxOfQueue = {
    {"Alice", "Alice"}, {"front desk", "Front Desk"}, {"J\xC3\xBCrgen", "J\xC3\xBCrgen"}};
constexpr int kImagesPerUser = 8;

class ServiceScaleOutTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    redis_ = std::make_unique<PrivateRedis>(root_.string());
    if (!redis_->Running()) GTEST_SKIP() << "redis-server could not be started (scripts/install-deps installs it)";
    fs::create_directories(Inbox("J\xC3\xBCrgen"));
    fs::create_directories(watch_ / "J\xC3\xBCrgen");
  }
  void TearDown() override {
    for (const pid_t pid : services_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    redis_.reset();
    ServiceFixture::TearDown();
  }

  ServiceSettings RedisSettings() const {
    ServiceSettings settings = Settings();
    settings.lease = std::chrono::seconds(5);
    settings.redis = ParseRedisUrl(redis_->Url());
    return settings;
  }

  // The work list's stream, once a service has made the root's id.
  std::string Stream() const {
    std::string id = FileText(server_ / "Manager" / "OcrWorkList.id");
    if (!id.empty()) id.pop_back();
    return "folvex-ocr:" + id + ":OcrQueue:stream";
  }

  pid_t StartService() {
    const pid_t pid =
        StartOcrProgram("folvex-ocr", {"serve", server_.string(), "--redis", redis_->Url(), "--lease", "5"}, {});
    services_.push_back(pid);
    return pid;
  }

  // A service that holds an entry of the work list and a claim in a queue folder
  // ("<image>.ocr-<host>-<pid>"): it recognises. Its process id, or 0 when none does yet.
  pid_t OneThatRecognises() const {
    const std::string pending = redis_->Ask("XPENDING " + Stream() + " services - + 10");
    for (const pid_t pid : services_) {
      const std::string tail = "-" + std::to_string(pid);
      if (pending.find("/" + std::to_string(pid) + "\n") == std::string::npos) continue;
      for (const auto& [queue, inbox] : kInboxOfQueue)
        for (const std::string& name : EntriesOf(watch_ / queue))
          if (name[0] != '.' && name.find(".ocr-") != std::string::npos && name.size() > tail.size() &&
              name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            return pid;
    }
    return 0;
  }

  int Delivered() const {
    int documents = 0;
    for (const auto& [queue, inbox] : kInboxOfQueue) documents += static_cast<int>(EntriesOf(Inbox(inbox)).size());
    return documents;
  }

  bool QueuesEmpty() const {
    for (const auto& [queue, inbox] : kInboxOfQueue)
      if (!EntriesOf(watch_ / queue).empty()) return false;
    return true;
  }

  std::unique_ptr<PrivateRedis> redis_;
  std::vector<pid_t> services_;
};

TEST_F(ServiceScaleOutTest, ThreeServicesOneKilledEveryImageDeliveredOnce) {
  for (const auto& [queue, inbox] : kInboxOfQueue)
    for (int n = 1; n <= kImagesPerUser; ++n) Queue(queue, "Note " + std::to_string(n) + ".tif");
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
    EXPECT_EQ(EntriesOf(Inbox(inbox)), expected) << inbox;
    EXPECT_EQ(EntriesOf(watch_ / queue), std::vector<std::string>{}) << queue;
  }
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Front Desk") / "Note 3.pdf").string()), kServiceLines));
  std::vector<std::string> failed;
  std::error_code error;
  for (fs::recursive_directory_iterator it(server_ / "Manager" / "OcrErrors", error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file()) failed.push_back(it->path().string());
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(redis_->Ask("XLEN " + Stream()), "0\n");
  EXPECT_EQ(redis_->Ask("XPENDING " + Stream() + " services").substr(0, 2), "0\n");
}

// A service of this computer killed while it recognises: the next service takes its
// image over at once, as it takes over the claim, not when the lease (a minute) is over.
TEST_F(ServiceScaleOutTest, AnImageOfAKilledServiceOfThisComputerIsTakenOverAtOnce) {
  TextPage page{kServiceLines};
  page.dpi = 300;
  page.heightInches = 9.0;  // long enough a recognition to be seen at it
  WriteTextPage((watch_ / "Alice" / "Long letter.tif").string(), page);
  WriteText(watch_ / "Alice" / "message.msg", "");
  const pid_t killed =
      StartOcrProgram("folvex-ocr", {"serve", server_.string(), "--redis", redis_->Url(), "--lease", "60"}, {});
  services_.push_back(killed);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (OneThatRecognises() != killed && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(OneThatRecognises(), killed);
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  services_.clear();

  ServiceSettings settings = RedisSettings();
  settings.lease = std::chrono::seconds(60);
  ServiceMode service = Service(settings);
  EXPECT_EQ(Poll(service), 1);
  EXPECT_EQ(EntriesOf(Inbox("Alice")), std::vector<std::string>{"Long letter.pdf"});
  EXPECT_EQ(redis_->Ask("XLEN " + Stream()), "0\n");
}

// Redis away when the service starts, then back: the folder claims choose meanwhile,
// and the work list once it answers.
TEST_F(ServiceScaleOutTest, WhileRedisIsAwayTheFolderClaimsChoose) {
  redis_->Stop();
  ServiceMode service = Service(RedisSettings());
  Queue("Alice", "First.tif");
  EXPECT_EQ(Poll(service), 0);  // seen once: not known to be complete
  EXPECT_EQ(Poll(service, 2), 1);
  EXPECT_EQ(EntriesOf(Inbox("Alice")), std::vector<std::string>{"First.pdf"});

  redis_ = std::make_unique<PrivateRedis>(root_.string());
  ASSERT_TRUE(redis_->Running());
  Queue("Alice", "Second.tif");
  EXPECT_EQ(Poll(service), 0);
  EXPECT_EQ(redis_->Ask("EXISTS " + Stream()), "0\n");  // not asked again yet
  // Asked again ten seconds after it failed.
  EXPECT_EQ(Poll(service, 10), 1);
  EXPECT_EQ(EntriesOf(Inbox("Alice")), (std::vector<std::string>{"First.pdf", "Second.pdf"}));
  // Chosen through the list: the service is in its group, and the list is empty again.
  EXPECT_NE(redis_->Ask("XINFO CONSUMERS " + Stream() + " services").find("/" + std::to_string(getpid())),
            std::string::npos);
  EXPECT_EQ(redis_->Ask("XLEN " + Stream()), "0\n");
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
}

// An image whose services all stopped while they worked on it (three times) is kept with
// a note, not given out again to end the next service too.
TEST_F(ServiceScaleOutTest, AnImageWhoseServicesKeptStoppingIsKeptAsFailed) {
  ServiceMode service = Service(RedisSettings());
  Queue("Alice", "Poison.tif");
  // A service that took it and stopped; two more did the same.
  const std::string name =
      WorkListName(*FolderHandle::Open((server_ / "Manager").string()), server_.string(), watch_.string());
  RedisWorkQueue stopped(ParseRedisUrl(redis_->Url()), name, "scan9/boot/1/4242");
  stopped.Offer("Alice", {"Poison.tif"});
  const std::optional<WorkItem> held = stopped.Next(std::chrono::hours(1));
  ASSERT_TRUE(held);
  redis_->Ask("XCLAIM " + Stream() + " services scan9/boot/1/4242 0 " + held->entryId + " IDLE 600000 RETRYCOUNT 3");

  EXPECT_EQ(Poll(service), 1);
  EXPECT_TRUE(EntriesOf(Inbox("Alice")).empty());
  EXPECT_NE(FileText(Errors("Alice") / "Poison.tif.txt").find("3 services stopped while they worked on it"),
            std::string::npos);
  for (const std::string& entry : EntriesOf(watch_ / "Alice"))
    EXPECT_EQ(entry.find("Poison"), std::string::npos) << entry;
  EXPECT_EQ(redis_->Ask("XLEN " + Stream()), "0\n");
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
