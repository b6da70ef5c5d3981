// The service among links, special files and wrong folders: nothing outside the queue
// folders is read, written or removed through a link, and a server root it cannot work
// in ends it at once.
#include <sys/stat.h>
#include <unistd.h>

#include "ServiceFixture.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

using ServiceSafetyTest = ServiceFixture;

const std::string kDamaged("II*\0\x08\0\0\0 not a page", 19);

TEST_F(ServiceSafetyTest, NothingOutsideIsReadWrittenOrRemovedThroughALink) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside / "queue");
  WriteTextPage((outside / "secret.tif").string(), TextPage{{"Salaries of the board"}});
  WriteText(outside / "victim.txt", "precious\n");
  const std::string secret = FileText(outside / "secret.tif");
  // Beside a normal image: a link to an outside image, a pipe, and a damaged image whose
  // note's name in the error folder is a link to an outside file.
  fs::create_symlink(outside / "secret.tif", watch_ / "Alice" / "Salaries.tif");
  ASSERT_EQ(mkfifo((watch_ / "Alice" / "Pipe.tif").c_str(), 0666), 0);
  WriteText(watch_ / "Alice" / "Broken.tif", kDamaged);
  Queue("Alice", "Normal.tif");
  fs::create_directories(Errors("Alice"));
  fs::create_symlink(outside / "victim.txt", Errors("Alice") / "Broken.tif.txt");
  // A queue folder that is a link to an outside folder with a queued image.
  WriteTextPage((outside / "queue" / "Taken.tif").string(), TextPage{kServiceLines});
  WriteText(outside / "queue" / "message.msg", "");
  fs::create_directories(Inbox("mallory"));
  fs::create_directory_symlink(outside / "queue", watch_ / "mallory");
  // A user whose error folder is a link: the failed image is kept beside itself, where
  // a link waits at its note's name.
  fs::create_directories(watch_ / "bob");
  fs::create_directories(Inbox("bob"));
  WriteText(watch_ / "bob" / "Bad.tif", kDamaged);
  WriteText(watch_ / "bob" / "message.msg", "");
  fs::create_directory_symlink(outside, Errors("bob"));
  fs::create_symlink(outside / "victim.txt", watch_ / "bob" / "Bad.tif.failed.txt");

  ServiceMode service = Service(Settings());
  Poll(service);
  Poll(service);
  Poll(service, 20);
  Poll(service, 40);

  EXPECT_EQ(EntriesOf(Inbox("Alice")), std::vector<std::string>{"Normal.pdf"});
  EXPECT_TRUE(EntriesOf(Inbox("mallory")).empty());
  EXPECT_TRUE(EntriesOf(Inbox("bob")).empty());
  EXPECT_EQ(FileText(outside / "victim.txt"), "precious\n");
  EXPECT_EQ(FileText(outside / "secret.tif"), secret);
  EXPECT_EQ(EntriesOf(outside), (std::vector<std::string>{"queue", "secret.tif", "victim.txt"}));
  EXPECT_EQ(EntriesOf(outside / "queue"), (std::vector<std::string>{"Taken.tif", "message.msg"}));
  // Links and special files are left alone.
  EXPECT_EQ(EntriesOf(watch_ / "Alice"), (std::vector<std::string>{"Pipe.tif", "Salaries.tif"}));
  EXPECT_TRUE(fs::is_symlink(watch_ / "Alice" / "Salaries.tif"));
  EXPECT_TRUE(fs::is_symlink(watch_ / "mallory"));
  EXPECT_TRUE(fs::is_symlink(Errors("bob")));
  // The notes replaced the planted links themselves.
  for (const fs::path& note : {Errors("Alice") / "Broken.tif.txt", watch_ / "bob" / "Bad.tif.failed.txt"}) {
    SCOPED_TRACE(note.string());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(note)));
    EXPECT_NE(FileText(note).find(".tif: "), std::string::npos);
  }
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Errors("Alice") / "Broken.tif")));
  EXPECT_EQ(EntriesOf(watch_ / "bob"), (std::vector<std::string>{"Bad.tif.failed", "Bad.tif.failed.txt"}));
}

TEST_F(ServiceSafetyTest, AServerRootItCannotWorkInEndsTheServiceWithOneLine) {
  WriteText(root_ / "a file", "");
  fs::permissions(root_, static_cast<fs::perms>(0755));
  fs::permissions(server_, static_cast<fs::perms>(0755));
  const struct {
    std::string root, options, says;
    bool asNobody;
  } cases[] = {
      {(root_ / "missing").string(), "", "does not exist: create it", false},
      {(root_ / "a file").string(), "", "is not a folder", false},
      {server_.string(), "--watch " + Quoted((root_ / "elsewhere").string()), "is outside the server root", false},
      {server_.string(), "", "cannot be written by nobody: give it write access", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    if (c.asNobody && geteuid() != 0) continue;  // another account is root's to take
    const std::string command = (c.asNobody ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "") +
                                Quoted(OcrProgram()) + " serve " + Quoted(c.root) + " " + c.options;
    const CommandResult result = RunCommand(command);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_NE(result.output.find(c.root), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
