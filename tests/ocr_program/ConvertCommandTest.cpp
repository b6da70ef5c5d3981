// "folvex-ocr convert PAGE... OUT.pdf" as a person runs it from a shell: the pages become
// one searchable PDF; a page it cannot read leaves no OUT.pdf; a stop ends it.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "OcrProgramTest.h"

namespace folvex::ocr_program::testing {
namespace {

class ConvertCommand : public OcrProgramTest {
 protected:
  void SetUp() override {
    OcrProgramTest::SetUp();
    TextPage text;
    text.lines = {"Minutes of the meeting in the small hall", "The garden fence will be mended in spring"};
    page_ = (root_ / "scan page.tif").string();
    WriteTextPage(page_, text);
  }
  std::string Out() const { return (root_ / "Müller minutes.pdf").string(); }

  std::string page_;
};

TEST_F(ConvertCommand, PagesBecomeOneSearchablePdfAndAnUnreadablePageLeavesNone) {
  ASSERT_TRUE(EndedWell(StartOcrProgram("folvex-ocr", {"convert", page_, page_, Out()}, {})));
  EXPECT_NE(PdfInfo(Out()).find("Pages: 2"), std::string::npos);
  EXPECT_TRUE(HasWords(PdfWords(Out()), {"garden fence will be mended"}));

  std::filesystem::remove(Out());
  const std::string notAPage = (root_ / "notes.tif").string();
  WriteText(notAPage, "not a scanned page");
  EXPECT_FALSE(EndedWell(StartOcrProgram("folvex-ocr", {"convert", page_, notAPage, Out()}, {})));
  EXPECT_FALSE(std::filesystem::exists(Out()));
}

TEST_F(ConvertCommand, ASignalToStopEndsTheCommand) {
  // Enough pages that the command is still reading when the signal comes.
  std::vector<std::string> args = {"convert"};
  for (int k = 0; k < 60; ++k) args.push_back(page_);
  args.push_back(Out());
  const pid_t pid = StartOcrProgram("folvex-ocr", args, {});
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

}  // namespace
}  // namespace folvex::ocr_program::testing
