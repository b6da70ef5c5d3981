// Delivery into folders that other stations and readers use at the same time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "diagnostics/StationError.h"
#include "jobs/Delivery.h"
#include "jobs/JobNames.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// A one-page PDF whose title and padding make it unique and of a given size.
std::string SmallPdf(const std::string& title, size_t padding) {
  std::string content = "0 0 m 100 100 l S\n";
  while (content.size() < padding) content += "% padding to make the file big enough to be caught half-written\n";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Title (" + title + ") >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class DeliveryTest : public StationTest {
 protected:
  DeliveryTest() { fs::create_directories(inbox); }
  // A chooser that hands out the given names in turn, counting how often it was asked.
  std::function<std::string()> Names(std::vector<std::string> names) {
    return [this, names] { return names[std::min(asked++, names.size() - 1)]; };
  }
  fs::path inbox = root / "inbox";
  size_t asked = 0;
};

TEST_F(DeliveryTest, TheFileArrivesWholeUnderItsNameAndNothingElseStays) {
  const std::string pdf = SmallPdf("Minutes", 300000);
  const std::string source = WriteFile(root / "Minutes.pdf", pdf);
  EXPECT_EQ(DeliverNewFile(source, inbox.string(), Names({"Minutes.pdf"})), "Minutes.pdf");
  EXPECT_EQ(ReadFile(inbox / "Minutes.pdf"), pdf);
  EXPECT_EQ(std::distance(fs::directory_iterator(inbox), fs::directory_iterator()), 1);
  EXPECT_TRUE(PdfChecksOut((inbox / "Minutes.pdf").string()));
}

TEST_F(DeliveryTest, ANameTakenMeanwhileIsNeverReplacedTheNextNameIsAsked) {
  const std::string source = WriteFile(root / "new.pdf", "new document");
  WriteFile(inbox / "Scanner-8.pdf", "the other desk's document");
  EXPECT_EQ(DeliverNewFile(source, inbox.string(), Names({"Scanner-8.pdf", "Scanner-9.pdf"})), "Scanner-9.pdf");
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(ReadFile(inbox / "Scanner-8.pdf"), "the other desk's document");
  EXPECT_EQ(ReadFile(inbox / "Scanner-9.pdf"), "new document");
}

TEST_F(DeliveryTest, FailuresThrowAndLeaveTheFolderAsItWas) {
  const std::string source = WriteFile(root / "doc.pdf", "document");
  WriteFile(root / "plain-file", "not a folder");
  WriteFile(inbox / "taken.pdf", "taken");
  struct Case {
    std::string what;
    std::string source;
    std::string folder;
    std::vector<std::string> names;
    int32_t number;
  };
  for (const Case& c : std::vector<Case>{
           {"folder vanished", source, (root / "gone").string(), {"a.pdf"}, kErrPathNotFound},
           {"folder is a file", source, (root / "plain-file").string(), {"a.pdf"}, kErrPathNotFound},
           {"no source", (root / "none.pdf").string(), inbox.string(), {"a.pdf"}, kErrFileNotFound},
           {"never a free name", source, inbox.string(), {"taken.pdf"}, kErrFileExists},
           {"a name with a folder in it", source, inbox.string(), {"../a.pdf"}, 52},
           {"no name", source, inbox.string(), {""}, 52},
       }) {
    try {
      DeliverNewFile(c.source, c.folder, Names(c.names));
      ADD_FAILURE() << c.what << ": delivered";
    } catch (const StationError& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(inbox), fs::directory_iterator()), 1) << c.what;
  }
  EXPECT_FALSE(fs::exists(root / "a.pdf"));
}

TEST_F(DeliveryTest, AFullDiskLeavesNeitherAPartialDocumentNorATemporaryFile) {
  const std::string source = WriteFile(root / "big.pdf", SmallPdf("Big", 1 << 20));
  // A child process, so that the file-size limit stays there.
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      DeliverNewFile(source, inbox.string(), [] { return std::string("big.pdf"); });
      _exit(1);
    } catch (const StationError&) {
      _exit(0);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the delivery did not fail";
  EXPECT_TRUE(fs::is_empty(inbox));
}

// Many desks, one server: 8 stations close 50 jobs each into the same inbox at the same
// time, half with "Scanner-<n>" names and half with one typed title, while the document
// server reads every PDF that appears.
TEST_F(DeliveryTest, EightStationsDeliveringFiftyEachIntoOneInboxLoseNothing) {
  constexpr int kDesks = 8;
  constexpr int kJobs = 50;
  std::map<std::string, std::string> documents;  // content: source path
  for (int desk = 0; desk < kDesks; ++desk)
    for (int job = 0; job < kJobs; ++job) {
      const std::string name = "desk" + std::to_string(desk) + "-job" + std::to_string(job);
      const std::string pdf = SmallPdf(name, 20000 + 1000 * job);
      documents[pdf] = WriteFile(root / "sources" / (name + ".pdf"), pdf);
    }

  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> desks;
  for (int desk = 0; desk < kDesks; ++desk) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0) _exit(2);  // everyone starts when the pipe closes
      const std::string folder = inbox.string();
      try {
        for (int job = 0; job < kJobs; ++job) {
          const std::string source =
              (root / "sources" / ("desk" + std::to_string(desk) + "-job" + std::to_string(job) + ".pdf")).string();
          if (desk % 2 == 0)
            DeliverNewFile(source, folder, [&] { return NextScannerJobName(folder); });
          else
            DeliverNewFile(source, folder, [&] { return getUniqueFileName(folder, "Minutes", "pdf", false); });
        }
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    desks.push_back(child);
  }
  close(start[0]);
  close(start[1]);

  // The document server: every PDF it sees must be one of the documents, whole.
  std::set<std::string> seen;
  int running = kDesks;
  while (running > 0) {
    for (const auto& entry : fs::directory_iterator(inbox)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".pdf") || seen.count(name)) continue;
      seen.insert(name);
      EXPECT_TRUE(documents.count(ReadFile(entry.path()))) << name << " was seen partial or unknown";
    }
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done == 0) usleep(1000);
    if (done > 0) {
      --running;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a desk failed";
    }
  }

  std::set<std::string> names, contents;
  for (const auto& entry : fs::directory_iterator(inbox)) {
    names.insert(entry.path().filename().string());
    contents.insert(ReadFile(entry.path()));
  }
  std::set<std::string> expectedNames = {"Minutes.pdf"};
  for (int n = 1; n <= kDesks / 2 * kJobs; ++n) expectedNames.insert("Scanner-" + std::to_string(n) + ".pdf");
  for (int n = 1; n < kDesks / 2 * kJobs; ++n) {
    char numbered[32];
    std::snprintf(numbered, sizeof numbered, "Minutes-%03d.pdf", n);
    expectedNames.insert(numbered);
  }
  EXPECT_EQ(names, expectedNames);  // 400 names, no temporary file left
  EXPECT_EQ(contents.size(), documents.size());
  for (const std::string& content : contents) EXPECT_TRUE(documents.count(content));
  for (const char* sample : {"Scanner-1.pdf", "Scanner-200.pdf", "Minutes.pdf", "Minutes-199.pdf"})
    EXPECT_TRUE(PdfChecksOut((inbox / sample).string())) << sample;
}

}  // namespace
}  // namespace folvex::test
