// Delivery into folders that other stations and readers use at the same time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "base/StationError.h"
#include "handoff/Delivery.h"
#include "jobs/JobNames.h"
#include "tests/jobs/ExfatMount.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/support/SmallDisk.h"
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
  // Runs the many-desks simulation below into the folder.
  void EightStationsDeliverFiftyEach(const fs::path& inbox);
  // A delivery into folder killed while it copies (its source is a pipe that stops
  // after 32 KB): the temporary file it left and the pid of its process.
  std::pair<std::string, pid_t> KillADeliveryDuringTheCopy(const fs::path& folder);
  fs::path inbox = root / "inbox";
  size_t asked = 0;
};

TEST_F(DeliveryTest, TheFileArrivesWholeUnderItsNameAndNothingElseStays) {
  const std::string pdf = SmallPdf("Minutes", 300000);
  const std::string source = WriteFile(root / "Minutes.pdf", pdf);
  EXPECT_EQ(handoff::DeliverNewFile(source, inbox.string(), Names({"Minutes.pdf"})), "Minutes.pdf");
  EXPECT_EQ(ReadFile(inbox / "Minutes.pdf"), pdf);
  EXPECT_EQ(std::distance(fs::directory_iterator(inbox), fs::directory_iterator()), 1);
  EXPECT_TRUE(PdfChecksOut((inbox / "Minutes.pdf").string()));
}

TEST_F(DeliveryTest, ANameTakenMeanwhileIsNeverReplacedTheNextNameIsAsked) {
  const std::string source = WriteFile(root / "new.pdf", "new document");
  WriteFile(inbox / "Scanner-8.pdf", "the other desk's document");
  EXPECT_EQ(handoff::DeliverNewFile(source, inbox.string(), Names({"Scanner-8.pdf", "Scanner-9.pdf"})),
            "Scanner-9.pdf");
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
           {"folder vanished", source, (root / "gone").string(), {"a.pdf"}, base::kErrPathNotFound},
           {"folder is a file", source, (root / "plain-file").string(), {"a.pdf"}, base::kErrPathNotFound},
           {"no source", (root / "none.pdf").string(), inbox.string(), {"a.pdf"}, base::kErrFileNotFound},
           {"never a free name", source, inbox.string(), {"taken.pdf"}, base::kErrFileExists},
           {"a name with a folder in it", source, inbox.string(), {"../a.pdf"}, 52},
           {"no name", source, inbox.string(), {""}, 52},
       }) {
    try {
      handoff::DeliverNewFile(c.source, c.folder, Names(c.names));
      ADD_FAILURE() << c.what << ": delivered";
    } catch (const base::StationError& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(inbox), fs::directory_iterator()), 1) << c.what;
  }
  EXPECT_FALSE(fs::exists(root / "a.pdf"));
}

// A full inbox disk, and a file-size limit (ulimit -f) that the station meets as a
// failed write (it ignores SIGXFSZ): the delivery fails with "61 - Disk full" and leaves
// neither a partial document nor a temporary file.
TEST_F(DeliveryTest, AFullDiskOrASizeLimitFailsAsDiskFullAndLeavesNothing) {
  const std::string source = WriteFile(root / "big.pdf", SmallPdf("Big", 1 << 20));
  SmallDisk small(root / "small", 256 << 10);
  struct Fault {
    std::string what;
    fs::path folder;
    rlim_t sizeLimit;
  };
  for (const Fault& fault : std::vector<Fault>{{"a full disk", small.Folder() / "inbox of zoë", RLIM_INFINITY},
                                               {"a file-size limit", inbox, 64 * 1024}}) {
    if (fault.sizeLimit == RLIM_INFINITY && !small.Mounted()) {
      std::cout << "[ skipped ] " << fault.what << ": " << small.Reason() << "\n";
      continue;
    }
    fs::create_directories(fault.folder);
    // A child process, so that the file-size limit stays there.
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fault.sizeLimit, fault.sizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      try {
        handoff::DeliverNewFile(source, fault.folder.string(), [] { return std::string("big.pdf"); });
        _exit(1);
      } catch (const base::StationError& e) {
        _exit(e.number() == base::kErrDiskFull ? 0 : 2);
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << fault.what;
    EXPECT_EQ(WEXITSTATUS(status), 0) << fault.what << ": 1 delivered, 2 another error than 61";
    EXPECT_TRUE(fs::is_empty(fault.folder)) << fault.what;
  }
}

// Many desks, one server: 8 stations close 50 jobs each into the same inbox at the same
// time, half with "Scanner-<n>" names and half with one typed title, while the document
// server reads every PDF that appears.
//
// On a file system without no-replace rename and hard links the server may see a
// document's name with an empty file for a moment; it reads such a file again later.
void DeliveryTest::EightStationsDeliverFiftyEach(const fs::path& inbox) {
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
            handoff::DeliverNewFile(source, folder, [&] { return NextScannerJobStem(folder) + ".pdf"; });
          else
            handoff::DeliverNewFile(source, folder, [&] { return getUniqueFileName(folder, "Minutes", "pdf", false); });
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
      std::error_code ec;
      if (fs::file_size(entry.path(), ec) == 0 && !ec) continue;  // not yet filled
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

TEST_F(DeliveryTest, EightStationsDeliveringFiftyEachIntoOneInboxLoseNothing) { EightStationsDeliverFiftyEach(inbox); }

std::pair<std::string, pid_t> DeliveryTest::KillADeliveryDuringTheCopy(const fs::path& folder) {
  const fs::path pipePath = root / "scanner-pipe";
  fs::remove(pipePath);
  if (mkfifo(pipePath.c_str(), 0600) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    try {
      handoff::DeliverNewFile(pipePath.string(), folder.string(), [] { return std::string("never.pdf"); });
    } catch (...) {
    }
    _exit(3);
  }
  const int writer = open(pipePath.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the child to open it
  const std::string firstPart(32768, '%');
  std::string left;
  if (writer >= 0 && write(writer, firstPart.data(), firstPart.size()) == static_cast<ssize_t>(firstPart.size())) {
    for (int wait = 0; wait < 1000 && left.empty(); ++wait) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        if (entry.path().filename().string().starts_with(".folvex-") &&
            fs::file_size(entry.path(), ec) == firstPart.size())
          left = entry.path().filename().string();
      }
      if (left.empty()) usleep(5000);
    }
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (writer >= 0) close(writer);
  return {left, child};
}

// A station killed while it copies leaves its temporary file; the next delivery of a
// station of the same computer into that folder removes it. Temporary files of other
// computers, of processes that still run, and of an older naming are not its to remove.
TEST_F(DeliveryTest, TheNextDeliveryRemovesTheTemporaryFileOfAKilledOne) {
  const auto [left, pid] = KillADeliveryDuringTheCopy(inbox);
  ASSERT_FALSE(left.empty()) << "the delivery was not caught while copying";
  const std::string processPart = "-" + std::to_string(pid) + "-";
  const size_t at = left.rfind(processPart);
  ASSERT_NE(at, std::string::npos) << left;
  ASSERT_TRUE(left.ends_with(".part")) << left;
  const std::string host = left.substr(std::string(".folvex-").size(), at - std::string(".folvex-").size());
  char hostName[256] = {};
  gethostname(hostName, sizeof hostName - 1);
  EXPECT_EQ(host, hostName) << "the temporary name tells the computer";

  const std::vector<std::string> notOurs = {
      ".folvex-another-desk-" + std::to_string(pid) + "-0.part",  // another computer
      ".folvex-" + host + "-1-0.part",                            // a process that runs
      ".folvex-" + std::to_string(pid) + "-0.part",               // an older name, no computer in it
  };
  for (const std::string& name : notOurs) WriteFile(inbox / name, "");
  const std::string source = WriteFile(root / "next.pdf", "the next document");
  EXPECT_EQ(handoff::DeliverNewFile(source, inbox.string(), Names({"Report for Zoë.pdf"})), "Report for Zoë.pdf");

  std::vector<std::string> expected = notOurs;
  expected.push_back("Report for Zoë.pdf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(inbox.string()), expected);
}

// A USB disk: exFAT through FUSE has neither a no-replace rename nor hard links.
class ExfatDeliveryTest : public DeliveryTest {
 protected:
  void SetUp() override {
    if (!mount.Unavailable().empty()) GTEST_SKIP() << mount.Unavailable();
    usbInbox = mount.Folder() / "inbox of zoë";
    fs::create_directories(usbInbox);
  }
  ExfatMount mount{root, 128};
  fs::path usbInbox;
};

TEST_F(ExfatDeliveryTest, DeliversWholeNeverReplacesAndCleansUpAfterAKill) {
  const std::string pdf = SmallPdf("Minutes", 300000);
  const std::string source = WriteFile(root / "Minutes.pdf", pdf);
  WriteFile(usbInbox / "Scanner-8.pdf", "the other desk's document");
  EXPECT_EQ(handoff::DeliverNewFile(source, usbInbox.string(), Names({"Scanner-8.pdf", "Scanner-9.pdf"})),
            "Scanner-9.pdf");
  EXPECT_EQ(ReadFile(usbInbox / "Scanner-8.pdf"), "the other desk's document");
  EXPECT_EQ(ReadFile(usbInbox / "Scanner-9.pdf"), pdf);
  EXPECT_TRUE(PdfChecksOut((usbInbox / "Scanner-9.pdf").string()));

  const auto [left, pid] = KillADeliveryDuringTheCopy(usbInbox);
  ASSERT_FALSE(left.empty()) << "the delivery was not caught while copying";
  EXPECT_EQ(handoff::DeliverNewFile(source, usbInbox.string(), Names({"Scanner-10.pdf"})), "Scanner-10.pdf");
  EXPECT_EQ(FolderNames(usbInbox.string()),
            (std::vector<std::string>{"Scanner-10.pdf", "Scanner-8.pdf", "Scanner-9.pdf"}));
}

TEST_F(ExfatDeliveryTest, EightStationsDeliveringFiftyEachIntoOneInboxLoseNothing) {
  EightStationsDeliverFiftyEach(usbInbox);
}

}  // namespace
}  // namespace folvex::test
