// The services' shared work list on a real redis-server of the test's own.
#include "ocr_program/RedisWorkQueue.h"
#include "ocr_program/WorkListName.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "PrivateRedis.h"

namespace folvex::ocr_program::testing {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(RedisUrl, GivesTheServersAddress) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* socket;
  };
  for (const Case& c :
       {Case{"redis://queue.office.lan", "queue.office.lan", 6379, ""},
        Case{"redis://10.0.0.7:6380", "10.0.0.7", 6380, ""}, Case{"redis://10.0.0.7:6380/", "10.0.0.7", 6380, ""},
        Case{"redis://[fd00::7]:7000", "fd00::7", 7000, ""}, Case{"redis://[::1]", "::1", 6379, ""},
        Case{"unix:/run/redis/redis-server.sock", "", 6379, "/run/redis/redis-server.sock"},
        Case{"unix:///run/redis.sock", "", 6379, "/run/redis.sock"}}) {
    const RedisAddress address = ParseRedisUrl(c.url);
    EXPECT_EQ(address.host, c.host) << c.url;
    EXPECT_EQ(address.port, c.port) << c.url;
    EXPECT_EQ(address.socketPath, c.socket) << c.url;
  }
}

TEST(RedisUrl, AWrongOneSaysWhatIsWrongAndTheForm) {
  for (const char* url : {"", "queue.office.lan:6379", "http://queue:6379", "redis://", "redis://:6379",
                          "redis://queue:", "redis://queue:http", "redis://queue:0", "redis://queue:65536",
                          "redis://queue:6379/0", "redis://[fd00::7", "redis://[fd00::7]x", "unix:"}) {
    try {
      ParseRedisUrl(url);
      ADD_FAILURE() << "taken: " << url;
    } catch (const std::invalid_argument& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(std::string("'") + url + "'"), std::string::npos) << text;
      EXPECT_NE(text.find("redis://HOST[:PORT] or unix:PATH"), std::string::npos) << text;
    }
  }
}

// A password on the command line is seen by every user of the computer: refused, and
// not repeated in the message (which goes to the log).
TEST(RedisUrl, ALoginIsRefusedWithoutRepeatingIt) {
  try {
    ParseRedisUrl("redis://ocr:s3cret@queue.office.lan");
    ADD_FAILURE() << "taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("login"), std::string::npos) << e.what();
  }
}

// Two server roots on one Redis server never share a list; the services of one root
// share it wherever their computer mounted the root.
TEST(WorkListName, IsTheRootsOwnWhereverItIsMounted) {
  char pattern[] = "/tmp/folvex-work-list-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  for (const char* root : {"dm server", "other office"}) std::filesystem::create_directories(folder / root / "Manager");
  std::filesystem::create_directory_symlink(folder, folder / "mounted elsewhere");
  const auto name = [&](const std::filesystem::path& root, const std::string& watch) {
    return WorkListName(*FolderHandle::Open((root / "Manager").string()), root.string(), (root / watch).string());
  };

  const std::string first = name(folder / "dm server", "OcrQueue");
  EXPECT_EQ(first.rfind("folvex-ocr:", 0), 0u) << first;
  EXPECT_EQ(first.substr(first.size() - 9), ":OcrQueue") << first;
  EXPECT_EQ(name(folder / "mounted elsewhere" / "dm server", "OcrQueue"), first);
  EXPECT_EQ(name(folder / "dm server", "Queues/Second floor"),
            first.substr(0, first.size() - 8) + "Queues/Second floor");
  EXPECT_NE(name(folder / "other office", "OcrQueue"), first);

  // An id file damaged by hand is named, not used.
  std::filesystem::resize_file(folder / "dm server" / "Manager" / "OcrWorkList.id", 3);
  EXPECT_THROW(name(folder / "dm server", "OcrQueue"), std::runtime_error);
  std::filesystem::remove_all(folder);
}

class RedisWorkQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/folvex-redis-XXXXXX";
    folder_ = mkdtemp(pattern);
    redis_ = std::make_unique<PrivateRedis>(folder_);
    if (!redis_->Running()) GTEST_SKIP() << "redis-server could not be started (scripts/install-deps installs it)";
  }
  void TearDown() override {
    redis_.reset();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  std::unique_ptr<RedisWorkQueue> Service(const std::string& name) const {
    return std::make_unique<RedisWorkQueue>(ParseRedisUrl(redis_->Url()), "folvex-ocr:OcrQueue", name);
  }
  std::string Ask(const std::string& command) const { return redis_->Ask(command); }

  std::string folder_;
  std::unique_ptr<PrivateRedis> redis_;
};

// Two services see the same queue folder: each image is one entry, given to one of them.
TEST_F(RedisWorkQueueTest, EachImageIsListedOnceAndGivenToOneService) {
  const auto first = Service("scan1/boot-a/100");
  const auto second = Service("scan2/boot-b/200");
  const std::vector<std::string> images = {"Invoice 7.tif", "Quittung M\xC3\xBCller.tif"};
  // No service has read yet: the user's share is one entry.
  EXPECT_EQ(first->Offer("front desk", images), 1);
  EXPECT_EQ(second->Offer("front desk", images), 0);
  const std::optional<WorkItem> one = first->Next(hours(1));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->user, "front desk");
  EXPECT_EQ(one->image, "Invoice 7.tif");
  EXPECT_EQ(one->deliveries, 1);
  // One service in the group now: a share of two.
  EXPECT_EQ(second->Offer("front desk", images), 1);
  EXPECT_EQ(first->Offer("front desk", images), 0);
  const std::optional<WorkItem> two = second->Next(hours(1));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->image, "Quittung M\xC3\xBCller.tif");
  EXPECT_FALSE(first->Next(hours(1)));
  EXPECT_FALSE(second->Next(hours(1)));

  first->Done(*one);
  second->Done(*two);
  EXPECT_EQ(Ask("XLEN folvex-ocr:OcrQueue:stream"), "0\n");
  EXPECT_EQ(Ask("KEYS 'folvex-ocr:OcrQueue:image:*'"), "\n");
  EXPECT_EQ(Ask("HLEN folvex-ocr:OcrQueue:users"), "0\n");
  // An image queued again under a name already delivered is a new entry.
  EXPECT_EQ(first->Offer("front desk", {"Invoice 7.tif"}), 1);
}

// One user's long batch: another user's image queued after it is among the next ones.
TEST_F(RedisWorkQueueTest, AUsersShareKeepsTheOthersImagesNearTheFront) {
  const auto service = Service("scan1/boot-a/100");
  std::map<std::string, std::vector<std::string>> waiting = {
      {"alice", {"01.tif", "02.tif", "03.tif", "04.tif", "05.tif", "06.tif"}}};
  std::vector<std::string> order;
  // Each poll offers every user's waiting images and takes what the list gives.
  for (int poll = 0; poll < 20; ++poll) {
    for (const auto& [user, images] : waiting) service->Offer(user, images);
    while (const std::optional<WorkItem> item = service->Next(hours(1))) {
      order.push_back(item->user + "/" + item->image);
      std::erase(waiting[item->user], item->image);  // delivered: gone from its folder
      service->Done(*item);
      if (poll == 0) waiting["J\xC3\xBCrgen"] = {"Brief.tif"};  // queued after alice's batch
    }
  }
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(order[0], "alice/01.tif");
  const auto brief = std::find(order.begin(), order.end(), "J\xC3\xBCrgen/Brief.tif");
  EXPECT_LT(brief - order.begin(), 3) << ::testing::PrintToString(order);
}

// A service killed while it works: its entry goes to another once idle for the lease
// (or at once to one that saw its claim lapse), and the killed one can no longer renew it.
TEST_F(RedisWorkQueueTest, AnEntryNotRenewedForTheLeaseIsTakenOver) {
  const auto killed = Service("scan1/boot-a/100");
  const auto other = Service("scan2/boot-b/200");
  killed->Offer("alice", {"Letter.tif"});
  const std::optional<WorkItem> held = killed->Next(hours(1));
  ASSERT_TRUE(held);
  EXPECT_TRUE(killed->Renew(*held));

  EXPECT_FALSE(other->Next(hours(1)));  // idle for less than the lease
  const std::optional<WorkItem> taken = other->Next(milliseconds(0));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->entryId, held->entryId);
  EXPECT_EQ(taken->image, "Letter.tif");
  EXPECT_EQ(taken->deliveries, 2);
  EXPECT_FALSE(killed->Renew(*held));
  EXPECT_TRUE(other->Renew(*taken));

  // Its claim seen lapsed: a third takes it over at once, lease or not.
  const auto third = Service("scan3/boot-c/300");
  EXPECT_FALSE(third->TakeOver("alice", "Unlisted.tif"));
  const std::optional<WorkItem> over = third->TakeOver("alice", "Letter.tif");
  ASSERT_TRUE(over);
  EXPECT_EQ(over->entryId, held->entryId);
  EXPECT_EQ(over->deliveries, 3);
  EXPECT_FALSE(other->Renew(*taken));
  EXPECT_TRUE(third->Renew(*over));

  third->Done(*over);
  killed->Done(*held);  // a late second Done counts nothing twice
  EXPECT_EQ(Ask("XLEN folvex-ocr:OcrQueue:stream"), "0\n");
  EXPECT_EQ(Ask("XPENDING folvex-ocr:OcrQueue:stream services").substr(0, 2), "0\n");
  EXPECT_EQ(Ask("HLEN folvex-ocr:OcrQueue:users"), "0\n");

  // The services that hold nothing now are forgotten; the one asking stays.
  third->ForgetIdleServices(milliseconds(0));
  const std::string services = Ask("XINFO CONSUMERS folvex-ocr:OcrQueue:stream services");
  EXPECT_EQ(services.find("scan1"), std::string::npos) << services;
  EXPECT_EQ(services.find("scan2"), std::string::npos) << services;
  EXPECT_NE(services.find("scan3/boot-c/300"), std::string::npos) << services;
}

// The server stops (and comes back empty), or its data is flushed: a command fails with
// the server's address while it is away, and works again once it is back.
TEST_F(RedisWorkQueueTest, AServerThatGoesAndComesBackIsUsedAgain) {
  const auto service = Service("scan1/boot-a/100");
  service->Offer("alice", {"Letter.tif"});
  redis_->Stop();
  try {
    service->Next(hours(1));
    ADD_FAILURE() << "no error with the server stopped";
  } catch (const RedisError& e) {
    EXPECT_NE(std::string(e.what()).find(redis_->Url()), std::string::npos) << e.what();
  }
  redis_ = std::make_unique<PrivateRedis>(folder_);
  ASSERT_TRUE(redis_->Running());
  EXPECT_FALSE(service->Next(hours(1)));
  EXPECT_EQ(service->Offer("alice", {"Letter.tif"}), 1);

  Ask("FLUSHALL");
  EXPECT_EQ(service->Offer("alice", {"Letter.tif"}), 1);
  const std::optional<WorkItem> item = service->Next(hours(1));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->image, "Letter.tif");
}

}  // namespace
}  // namespace folvex::ocr_program::testing
