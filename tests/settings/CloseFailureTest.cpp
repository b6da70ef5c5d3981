// Whole text files when closing a file fails: the C library's close is replaced in
// this test executable by one that fails for an armed file after releasing it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "settings/TextFiles.h"
#include "tests/support/FailingClose.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

class CloseFailureTest : public StationTest {
 protected:
  CloseFailureTest() {
    platform->SetClock({2026, 12, 14, 10, 0, 0, 0}, true);  // pauses need a running clock
    // A handler that runs while the station waits opens a file of its own.
    const std::string other = WriteFile(root / "other.txt", "other");
    desktop.onDoEvents = [this, other] {
      if (handlerFd < 0) handlerFd = open(other.c_str(), O_RDONLY | O_CLOEXEC);
    };
  }
  ~CloseFailureTest() override {
    if (handlerFd >= 0) close(handlerFd);
  }
  // The handler's file is still open unless somebody else closed it.
  bool HandlerFileOpen() const { return handlerFd < 0 || fcntl(handlerFd, F_GETFD) != -1; }

  int handlerFd = -1;
};

TEST_F(CloseFailureTest, String2FileReportsAFailedCloseAsAFailedWrite) {
  const std::string path = (root / "Run.000").string();
  {
    FailingClose failing("/Run.000");
    EXPECT_FALSE(String2File("marker", path));
    EXPECT_EQ(FailingClose::Failed(), 1);
    EXPECT_FALSE(std::filesystem::exists(path)) << "no marker that may not be on disk";
  }
  EXPECT_TRUE(HandlerFileOpen()) << "the retry closed a file a handler had just opened";
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(String2File("marker", path));  // the same write goes through once close works
  EXPECT_EQ(ReadFile(path), "marker");
}

TEST_F(CloseFailureTest, File2StringKeepsWhatItReadAndClosesOnce) {
  const std::string path = WriteFile(root / "serverpath.txt", "/srv/dm");
  FailingClose failing("/serverpath.txt");
  EXPECT_EQ(File2String(path), "/srv/dm");
  EXPECT_EQ(FailingClose::Failed(), 1);
  EXPECT_TRUE(HandlerFileOpen()) << "the retry closed a file a handler had just opened";
}

}  // namespace
}  // namespace folvex::test
