// Claims that heal: a claim whose holder is gone is taken over, on this computer at once
// and from another computer after the lease; a document delivered before its holder
// ended is not delivered twice; a service killed mid-recognition loses no image.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "ServiceFixture.h"
#include "handoff/Delivery.h"
#include "ocr_program/Claim.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

using ServiceClaimTest = ServiceFixture;

void SetAge(const fs::path& file, int seconds) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

// Puts an image into the queue as the holder's claim, with its record and the unfinished
// document it left.
void PlantClaim(const fs::path& queue, const std::string& image, const ClaimRecord& record, int ageSeconds) {
  const std::string claimed = image + ".ocr-" + record.holder.host + "-" + std::to_string(record.holder.pid);
  WriteTextPage((queue / claimed).string(), TextPage{kServiceLines});
  WriteText(queue / RecordName(claimed), FormatClaimRecord(record));
  WriteText(queue / UnfinishedDocumentName(claimed, 1), "%PDF-1.7 half");
  SetAge(queue / RecordName(claimed), ageSeconds);
}

TEST_F(ServiceClaimTest, AClaimIsTakenOverWhenItsHolderIsGone) {
  const ClaimHolder self = ThisProcess();
  const ClaimHolder parent{self.host, self.bootId, StartTimeOf(getppid()).value_or(0), getppid()};
  const struct {
    std::string image;
    ClaimHolder holder;
    int age;
    bool takenOver;
  } cases[] = {
      {"Other host, fresh.tif", {"scan-server-2", "a-boot", 7, 4242}, 30, false},
      {"Other host, lapsed.tif", {"scan-server-2", "a-boot", 7, 4243}, 61, true},
      // A container restarted: the same computer and process number, a later process.
      {"Same number, later process.tif", {self.host, self.bootId, self.startTime - 1, self.pid}, 0, true},
      {"Running process.tif", parent, 120, false},
  };
  for (const auto& c : cases) PlantClaim(watch_ / "Alice", c.image, {c.holder, ""}, c.age);
  ServiceMode service = Service(Settings());
  Poll(service);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    const std::string pdf = c.image.substr(0, c.image.size() - 4) + ".pdf";
    EXPECT_EQ(fs::exists(Inbox("Alice") / pdf), c.takenOver);
    const std::string claimed = c.image + ".ocr-" + c.holder.host + "-" + std::to_string(c.holder.pid);
    if (c.takenOver) continue;
    EXPECT_TRUE(fs::exists(watch_ / "Alice" / claimed));
    EXPECT_TRUE(fs::exists(watch_ / "Alice" / RecordName(claimed)));
  }
  // What the lapsed holders left went with their claims.
  EXPECT_EQ(EntriesOf(watch_ / "Alice").size(), 6u) << ::testing::PrintToString(EntriesOf(watch_ / "Alice"));
}

TEST_F(ServiceClaimTest, ADocumentDeliveredBeforeItsHolderEndedIsNotDeliveredAgain) {
  WriteText(Inbox("Alice") / "Contract.pdf", "the document as delivered");
  PlantClaim(watch_ / "Alice", "Contract.tif", {{"scan-server-2", "a-boot", 7, 99}, "Contract.pdf"}, 300);
  ServiceMode service = Service(Settings());
  EXPECT_EQ(Poll(service), 1);
  EXPECT_EQ(EntriesOf(Inbox("Alice")), std::vector<std::string>{"Contract.pdf"});
  EXPECT_EQ(FileText(Inbox("Alice") / "Contract.pdf"), "the document as delivered");
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
}

// Two services; one is killed while it recognises. Every image arrives exactly once.
TEST_F(ServiceClaimTest, AServiceKilledMidRecognitionLosesNoImage) {
  fs::create_directories(Inbox("Zo\xC3\xAB Dubois"));
  fs::create_directories(watch_ / "Zo\xC3\xAB Dubois");
  const std::vector<std::string> users = {"Alice", "front desk", "Zo\xC3\xAB Dubois"};
  std::set<std::string> expected;
  for (int k = 1; k <= 24; ++k) {
    const std::string& user = users[k % 3];
    const std::string name = "Page " + std::to_string(k);
    Queue(user, name + ".tif");
    expected.insert(name + ".pdf");
  }
  std::vector<pid_t> services;
  for (int copy = 0; copy < 2; ++copy)
    services.push_back(StartOcrProgram("folvex-ocr", {"serve", server_.string(), "--lease", "5"}, {}));

  // The first service seen holding a claim is killed while it works on it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  pid_t killed = -1;
  while (killed < 0 && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& user : users)
      for (const std::string& name : EntriesOf(watch_ / user))
        if (const auto claim = ParseClaimName(name); claim && name[0] != '.' && killed < 0) {
          for (const pid_t pid : services)
            if (pid == claim->pid) killed = pid;
        }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(killed, 0);
  kill(killed, SIGKILL);
  int status = 0;
  waitpid(killed, &status, 0);

  auto delivered = [&] {
    std::multiset<std::string> names;
    for (const char* inbox : {"Alice", "Front Desk", "Zo\xC3\xAB Dubois"})
      for (const std::string& name : EntriesOf(Inbox(inbox))) names.insert(name);
    return names;
  };
  auto queuesEmpty = [&] {
    for (const std::string& user : users)
      if (!EntriesOf(watch_ / user).empty()) return false;
    return true;
  };
  while ((delivered().size() < expected.size() || !queuesEmpty()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const pid_t pid : services)
    if (pid != killed) {
      kill(pid, SIGTERM);
      EXPECT_TRUE(EndedWell(pid));
    }
  const std::multiset<std::string> names = delivered();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  EXPECT_EQ(names.size(), expected.size());  // none twice
  for (const std::string& user : users) EXPECT_TRUE(EntriesOf(watch_ / user).empty()) << user;
  EXPECT_FALSE(fs::exists(server_ / "Manager" / "OcrErrors"));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
