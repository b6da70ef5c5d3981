// Service mode on real files: a server root with users' inboxes, the watch folder with
// one queue folder per user, and Manager/WatchPath.txt.
#include "ocr_program/ServiceMode.h"

#include <signal.h>

#include <chrono>
#include <thread>

#include "OcrProgramTest.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

const std::vector<std::string> kLines = {"Delivery note for the north warehouse", "Twelve pallets arrived"};

class ServiceModeTest : public OcrProgramTest {
 protected:
  void SetUp() override {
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

  // An image queued as the station queues it: the image first, then the marker.
  void Queue(const std::string& user, const std::string& name, bool marker = true) {
    WriteTextPage((watch_ / user / name).string(), TextPage{kLines});
    if (marker) WriteText(watch_ / user / "message.msg", "");
  }
  fs::path Inbox(const std::string& user) const { return server_ / "FilesToArchive" / user; }
  std::string WatchPathText() const { return FileText(server_ / "Manager" / "WatchPath.txt"); }
  std::string Line(int pages) const { return watch_.string() + ";" + std::to_string(pages) + "\r\n"; }

  fs::path server_;
  fs::path watch_;
};

TEST_F(ServiceModeTest, DeliversEachUsersQueuedImagesAndKeepsWatchPathTrue) {
  Queue("Alice", "Invoice 7.tif");
  Queue("Alice", "Quittung M\xC3\xBCller.tif");
  Queue("front desk", "ScannerRemoteOCR.tif");
  Queue("front desk", "ScannerRemoteOCR-001.tif");
  WriteTextPage((watch_ / "Alice" / "Receipt 8.tif").string(), TextPage{kLines});
  fs::rename(watch_ / "Alice" / "message.msg", watch_ / "Alice" / "Message.msg");  // any letter case

  ServiceMode service({server_.string(), "", "English"});
  service.UpdateWatchPath();
  EXPECT_EQ(WatchPathText(), "/srv/other queue;17\r\n" + Line(5));

  // An image without its marker waits.
  fs::create_directories(watch_ / "bob");
  WriteTextPage((watch_ / "bob" / "Waiting.tif").string(), TextPage{kLines});
  EXPECT_EQ(service.TakeQueuedImages(), 5);
  service.UpdateWatchPath();

  EXPECT_EQ(EntriesOf(Inbox("Alice")),
            (std::vector<std::string>{"Invoice 7.pdf", "Quittung M\xC3\xBCller.pdf", "Receipt 8.pdf"}));
  EXPECT_EQ(EntriesOf(Inbox("Front Desk")), (std::vector<std::string>{"Scanner-1.pdf", "Scanner-2.pdf"}));
  const std::string pdf = (Inbox("Alice") / "Invoice 7.pdf").string();
  EXPECT_TRUE(HasWords(PdfWords(pdf), kLines));
  EXPECT_NE(PdfInfo(pdf).find("Title: Invoice 7"), std::string::npos);
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf)).status, 0);
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
  EXPECT_TRUE(EntriesOf(watch_ / "front desk").empty());
  EXPECT_EQ(EntriesOf(watch_ / "bob"), std::vector<std::string>{"Waiting.tif"});
  EXPECT_EQ(WatchPathText(), "/srv/other queue;17\r\n" + Line(1));
}

// One queued image of several pages with separator sheets among them becomes several
// documents, named as the station names a closed job's documents.
TEST_F(ServiceModeTest, SeparatorSheetsCutOneQueuedImageIntoDocuments) {
  TextPage upsideDown = StationSeparatorSheet();
  upsideDown.quarterTurns = 2;
  const std::vector<TextPage> sheets = {TextPage{{"Delivery note for the harbour"}}, StationSeparatorSheet(),
                                        TextPage{{"Receipt for twelve pallets"}}, upsideDown};
  std::string files;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string page = (root_ / ("sheet" + std::to_string(i) + ".tif")).string();
    WriteTextPage(page, sheets[i]);
    files += " " + Quoted(page);
  }
  ASSERT_EQ(RunCommand("tiffcp" + files + " " + Quoted((watch_ / "Alice" / "Report 9.tif").string())).status, 0);
  WriteText(watch_ / "Alice" / "message.msg", "");

  ServiceMode service({server_.string(), "", "English"});
  EXPECT_EQ(service.TakeQueuedImages(), 1);

  EXPECT_EQ(EntriesOf(Inbox("Alice")), (std::vector<std::string>{"Report 9-001.pdf", "Report 9.pdf"}));
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Report 9.pdf").string()), {"Delivery note for the harbour"}));
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Report 9-001.pdf").string()), {"Receipt for twelve pallets"}));
  for (const char* name : {"Report 9.pdf", "Report 9-001.pdf"})
    EXPECT_NE(PdfInfo((Inbox("Alice") / name).string()).find("Pages: 1"), std::string::npos) << name;
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
}

TEST_F(ServiceModeTest, AnImageThatCannotBeDeliveredIsKeptWithTheReason) {
  fs::create_directories(watch_ / "carol");  // a queue folder without an inbox
  Queue("carol", "Letter.tif");
  WriteText(watch_ / "Alice" / "Broken.tif", std::string("II*\0\x08\0\0\0 not a page", 19));
  WriteText(watch_ / "Alice" / "message.msg", "");

  ServiceMode service({server_.string(), "", "English"});
  EXPECT_EQ(service.TakeQueuedImages(), 2);

  const fs::path errors = server_ / "Manager" / "OcrErrors";
  EXPECT_TRUE(fs::exists(errors / "carol" / "Letter.tif"));
  EXPECT_NE(FileText(errors / "carol" / "Letter.tif.txt").find("the user 'carol' has no inbox folder"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(errors / "Alice" / "Broken.tif"));
  const std::string note = FileText(errors / "Alice" / "Broken.tif.txt");
  EXPECT_NE(note.find("Broken.tif"), std::string::npos) << note;
  EXPECT_EQ(note.find(".ocr-"), std::string::npos) << "the note quotes the claim name: " << note;
  EXPECT_TRUE(EntriesOf(Inbox("Alice")).empty());
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
}

// A service started for German reads German pages (the data is a recommended package).
TEST_F(ServiceModeTest, AServiceStartedForGermanReadsGermanPages) {
  if (!fs::exists("/usr/share/tesseract-ocr/5/tessdata/deu.traineddata")) GTEST_SKIP() << "tesseract-ocr-deu missing";
  const std::vector<std::string> german = {"Rechnung f\xC3\xBCr die B\xC3\xBCror\xC3\xA4ume in M\xC3\xBCnchen",
                                           "Die Lieferung nach K\xC3\xB6ln folgt im M\xC3\xA4rz"};
  TextPage page{german};
  WriteTextPage((watch_ / "Alice" / "Rechnung.tif").string(), page);
  WriteText(watch_ / "Alice" / "message.msg", "");
  ServiceMode service({server_.string(), "", "German"});
  EXPECT_EQ(service.TakeQueuedImages(), 1);
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Rechnung.pdf").string()), german));
  EXPECT_THROW(ServiceMode({server_.string(), "", "../../etc/passwd"}), RecognitionError);
}

// Two services on one server root: every queued image is delivered exactly once.
TEST_F(ServiceModeTest, TwoServicesTakeEachImageOnce) {
  for (const char* name : {"A.tif", "B.tif", "C.tif"}) Queue("Alice", name);
  for (const char* name : {"D.tif", "E.tif"}) Queue("front desk", name);
  std::vector<pid_t> services;
  for (int copy = 0; copy < 2; ++copy) services.push_back(StartOcrProgram("folvex-ocr", {"serve", server_.string()}, {}));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((EntriesOf(Inbox("Alice")).size() < 3 || EntriesOf(Inbox("Front Desk")).size() < 2 ||
          WatchPathText().find(Line(0)) == std::string::npos) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a second look by both
  for (const pid_t pid : services) {
    kill(pid, SIGTERM);
    EXPECT_TRUE(EndedWell(pid));
  }
  EXPECT_EQ(EntriesOf(Inbox("Alice")), (std::vector<std::string>{"A.pdf", "B.pdf", "C.pdf"}));
  EXPECT_EQ(EntriesOf(Inbox("Front Desk")), (std::vector<std::string>{"D.pdf", "E.pdf"}));
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
  EXPECT_TRUE(EntriesOf(watch_ / "front desk").empty());
  EXPECT_EQ(WatchPathText(), "/srv/other queue;17\r\n" + Line(0));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
