// Service mode on real files: a server root with users' inboxes, the watch folder with
// one queue folder per user, and Manager/WatchPath.txt.
#include "ocr_program/ServiceMode.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "ServiceFixture.h"
#include "tests/support/SmallDisk.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program::testing {
namespace {

using ServiceModeTest = ServiceFixture;

// Receipt 8 gets no marker of its own, yet it is delivered, because Alice's folder already holds
// one. Five images are taken in all.
TEST_F(ServiceModeTest, DeliversEachUsersQueuedImagesAndKeepsWatchPathTrue) {
  Queue("Alice", "Invoice 7.tif");
  Queue("Alice", "Quittung M\xC3\xBCller.tif");
  // The station's names ScannerRemoteOCR and ScannerRemoteOCR-001 reach the inbox as Scanner-1.pdf
  // and Scanner-2.pdf.
  Queue("front desk", "ScannerRemoteOCR.tif");
  Queue("front desk", "ScannerRemoteOCR-001.tif");
  WriteTextPage((watch_ / "Alice" / "Receipt 8.tif").string(), TextPage{kServiceLines});
  fs::rename(watch_ / "Alice" / "message.msg", watch_ / "Alice" / "Message.msg");  // any letter case
  // A new user's inbox gets its queue folder.
  fs::create_directories(server_ / "FilesToArchive" / "Zo\xC3\xAB Dubois");

  ServiceMode service = Service(Settings());
  // Our line is appended after the other service's line, which is kept as written with its CRLF.
  // The 5 counts the queued pages; bob's image does not exist yet.
  service.UpdateWatchPath();
  EXPECT_EQ(WatchPathText(), "/srv/other queue;17\r\n" + Line(5));

  // An image without its marker waits.
  fs::create_directories(watch_ / "bob");
  WriteTextPage((watch_ / "bob" / "Waiting.tif").string(), TextPage{kServiceLines});
  // The first Poll moves the clock one second and takes the five marked images, while bob's
  // unmarked image stays.
  EXPECT_EQ(service.TakeQueuedImages(), 0);  // images are taken once they have not changed for a second
  EXPECT_EQ(Poll(service), 5);

  EXPECT_EQ(EntriesOf(Inbox("Alice")),
            (std::vector<std::string>{"Invoice 7.pdf", "Quittung M\xC3\xBCller.pdf", "Receipt 8.pdf"}));
  EXPECT_EQ(EntriesOf(Inbox("Front Desk")), (std::vector<std::string>{"Scanner-1.pdf", "Scanner-2.pdf"}));
  const std::string pdf = (Inbox("Alice") / "Invoice 7.pdf").string();
  EXPECT_TRUE(HasWords(PdfWords(pdf), kServiceLines));
  // The PDF title is the image name without its extension.
  EXPECT_NE(PdfInfo(pdf).find("Title: Invoice 7"), std::string::npos);
  // qpdf --check exits with status 0 only when the file passes its structural checks.
  EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf)).status, 0);
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
  EXPECT_TRUE(EntriesOf(watch_ / "front desk").empty());
  EXPECT_EQ(EntriesOf(watch_ / "bob"), std::vector<std::string>{"Waiting.tif"});
  // bob's waiting image still counts as a queued page although it has no marker.
  EXPECT_EQ(WatchPathText(), "/srv/other queue;17\r\n" + Line(1));
  // Zoë's new inbox got a queue folder, and bob's folder stays even though bob has no inbox.
  EXPECT_EQ(EntriesOf(watch_), (std::vector<std::string>{"Alice", "Zo\xC3\xAB Dubois", "bob", "front desk"}));
  // 02770 is setgid plus rwx for owner and group and nothing for others, so files created inside
  // take the folder's group.
  EXPECT_EQ(fs::status(watch_ / "Zo\xC3\xAB Dubois").permissions(), static_cast<fs::perms>(02770));
}

// One queued image of several pages with separator sheets among them becomes several
// documents, named as the station names a closed job's documents.
TEST_F(ServiceModeTest, SeparatorSheetsCutOneQueuedImageIntoDocuments) {
  // A second station sheet, fed upside down, must cut the stack just as the upright one does.
  TextPage upsideDown = StationSeparatorSheet();
  upsideDown.quarterTurns = 2;
  const std::vector<TextPage> sheets = {TextPage{{"Delivery note for the harbour"}}, StationSeparatorSheet(),
                                        TextPage{{"Receipt for twelve pallets"}}, upsideDown};
  std::string files;
  // Each page goes to its own TIFF first, then tiffcp joins them into one multi-page image in
  // Alice's queue.
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string page = (root_ / ("sheet" + std::to_string(i) + ".tif")).string();
    WriteTextPage(page, sheets[i]);
    files += " " + Quoted(page);
  }
  ASSERT_EQ(RunCommand("tiffcp" + files + " " + Quoted((watch_ / "Alice" / "Report 9.tif").string())).status, 0);
  WriteText(watch_ / "Alice" / "message.msg", "");
  ServiceSettings settings = Settings();
  settings.metricsFile = (root_ / "ocr.prom").string();
  ServiceMode service = Service(settings);

  // The first Poll only sees the new file. The second takes the whole image, so it counts 1, not
  // one per document.
  Poll(service);
  EXPECT_EQ(Poll(service), 1);

  // The pages before the first sheet become Report 9.pdf and those after it Report 9-001.pdf. The
  // trailing sheet opens no empty document.
  EXPECT_EQ(EntriesOf(Inbox("Alice")), (std::vector<std::string>{"Report 9-001.pdf", "Report 9.pdf"}));
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Report 9.pdf").string()), {"Delivery note for the harbour"}));
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Report 9-001.pdf").string()), {"Receipt for twelve pallets"}));
  // One page each shows that the separator pages themselves are left out of both documents.
  for (const char* name : {"Report 9.pdf", "Report 9-001.pdf"})
    EXPECT_NE(PdfInfo((Inbox("Alice") / name).string()).find("Pages: 1"), std::string::npos) << name;
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
  const std::string metrics = FileText(root_ / "ocr.prom");
  EXPECT_NE(metrics.find("folvex_ocr_documents_total 2\n"), std::string::npos) << metrics;
  // The pages total is 2 of the four scanned pages, so sheets are not counted as pages.
  EXPECT_NE(metrics.find("folvex_ocr_pages_total 2\n"), std::string::npos) << metrics;
}

TEST_F(ServiceModeTest, ADamagedImageIsTriedThreeTimesOverAMinuteThenKeptWithTheReason) {
  // The length 19 is given explicitly because the literal contains NUL bytes, which would
  // otherwise end the string early.
  WriteText(watch_ / "Alice" / "Broken.tif", std::string("II*\0\x08\0\0\0 not a page", 19));
  WriteText(watch_ / "Alice" / "message.msg", "");
  ServiceSettings settings = Settings();
  settings.metricsFile = (root_ / "ocr.prom").string();
  ServiceMode service = Service(settings);

  Poll(service);
  // The image is first tried at the second Poll. It fails but stays queued with its marker, and no
  // error folder is made yet.
  EXPECT_EQ(Poll(service), 1);  // the first try
  EXPECT_EQ(EntriesOf(watch_ / "Alice"), (std::vector<std::string>{"Broken.tif", "message.msg"}));
  // Tries come 20 and 60 seconds after the first. The clock reads 1, 2, 12, 22 and 62, so the Poll
  // at 12 is too early and those at 22 and 62 try again.
  EXPECT_EQ(Poll(service, 10), 0);  // too early for the second
  EXPECT_EQ(Poll(service, 10), 1);
  EXPECT_FALSE(fs::exists(Errors("Alice")));
  EXPECT_EQ(Poll(service, 40), 1);  // the third, a minute after the first

  EXPECT_TRUE(fs::exists(Errors("Alice") / "Broken.tif"));
  // The reason starts with the user's own file name. It names neither a /proc path nor the claim's
  // renamed file.
  EXPECT_NE(FileText(Errors("Alice") / "Broken.tif.txt").find("Broken.tif: "), std::string::npos);
  EXPECT_EQ(FileText(Errors("Alice") / "Broken.tif.txt").find("/proc"), std::string::npos);
  EXPECT_EQ(FileText(Errors("Alice") / "Broken.tif.txt").find(".ocr-"), std::string::npos) << "no claim name";
  EXPECT_TRUE(EntriesOf(Inbox("Alice")).empty());
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
  const std::string metrics = FileText(root_ / "ocr.prom");
  EXPECT_NE(metrics.find("folvex_ocr_errors_total 1\n"), std::string::npos) << metrics;
  // Two retries after the first try, and a single error for the image however often it failed.
  EXPECT_NE(metrics.find("folvex_ocr_retries_total 2\n"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("folvex_ocr_documents_total 0\n"), std::string::npos) << metrics;
}

TEST_F(ServiceModeTest, AnImageCopiedInTwoHalvesIsDeliveredWhole) {
  const fs::path whole = root_ / "whole.tif";
  WriteTextPage(whole.string(), TextPage{kServiceLines});
  const std::string bytes = FileText(whole);
  // Only the first half of a valid page is in the queue while the marker already stands.
  WriteText(watch_ / "Alice" / "Halves.tif", bytes.substr(0, bytes.size() / 2));
  WriteText(watch_ / "Alice" / "message.msg", "");
  ServiceMode service = Service(Settings());
  Poll(service);
  // The half has stood still for a second and is looked at, but no error folder appears for it
  // afterwards.
  Poll(service);  // a slow copy that stood still for a second: it is no whole TIFF yet

  std::ofstream(watch_ / "Alice" / "Halves.tif", std::ios::app | std::ios::binary) << bytes.substr(bytes.size() / 2);
  // The appended half changes the file, so this Poll takes nothing and waits for it to settle
  // again.
  EXPECT_EQ(Poll(service), 0);  // changed: it settles first
  EXPECT_EQ(Poll(service), 1);
  EXPECT_EQ(EntriesOf(Inbox("Alice")), std::vector<std::string>{"Halves.pdf"});
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Halves.pdf").string()), kServiceLines));
  EXPECT_FALSE(fs::exists(Errors("Alice")));
}

// An inbox that is gone (a share down, a user not yet set up) keeps the image queued,
// tried again later and later; the document arrives once the inbox is back.
TEST_F(ServiceModeTest, AnInboxThatComesBackGetsItsDocuments) {
  // carol has a queue folder but no inbox under FilesToArchive.
  fs::create_directories(watch_ / "carol");
  Queue("carol", "Letter.tif");
  Queue("carol", "Memo.tif");
  ServiceMode service = Service(Settings());
  Poll(service);
  // Each try counts both images as taken even though neither can be delivered, and both stay
  // queued with the marker.
  EXPECT_EQ(Poll(service), 2);
  EXPECT_EQ(EntriesOf(watch_ / "carol"), (std::vector<std::string>{"Letter.tif", "Memo.tif", "message.msg"}));
  // The retry 5 seconds later tries both again. Five seconds after that nothing is tried, because
  // the wait has grown to 10 seconds.
  EXPECT_EQ(Poll(service, 5), 2);
  EXPECT_EQ(Poll(service, 5), 0);  // waits twice as long now

  // The inbox is spelled Carol, and the queue folder carol still finds it.
  fs::create_directories(server_ / "FilesToArchive" / "Carol");  // back after a minute
  // Sixty seconds is more than the waits reached so far, so the next try falls inside this Poll.
  Poll(service, 60);
  EXPECT_EQ(EntriesOf(Inbox("Carol")), (std::vector<std::string>{"Letter.pdf", "Memo.pdf"}));
  EXPECT_FALSE(fs::exists(Errors("carol")));
  EXPECT_TRUE(EntriesOf(watch_ / "carol").empty());
}

// A full disk under the inbox keeps the image queued, nothing half in the inbox; the
// document arrives once there is room.
TEST_F(ServiceModeTest, AFullInboxDiskKeepsTheImageQueuedUntilThereIsRoom) {
  // A 64 KiB disk mounted at Alice's inbox. The test is skipped where such a disk cannot be made.
  test::SmallDisk disk(Inbox("Alice"), 64 * 1024);
  FOLVEX_SKIP_WITHOUT(disk);
  disk.Fill();
  Queue("Alice", "Report.tif");
  ServiceMode service = Service(Settings());
  Poll(service);
  EXPECT_EQ(Poll(service), 1);
  EXPECT_EQ(EntriesOf(watch_ / "Alice"), (std::vector<std::string>{"Report.tif", "message.msg"}));
  // No name containing ".p" means no PDF, whole or partial, was left behind when the write failed.
  for (const std::string& name : EntriesOf(Inbox("Alice"))) EXPECT_EQ(name.find(".p"), std::string::npos) << name;
  EXPECT_FALSE(fs::exists(Errors("Alice")));

  disk.Free();
  // Five seconds after the failed try is enough for the retry once there is room.
  Poll(service, 5);
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Report.pdf").string()), kServiceLines));
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
}

// One image of each waiting user before a second of anyone's.
TEST_F(ServiceModeTest, UsersAreServedInTurnOldestFirst) {
  for (int k = 1; k <= 12; ++k) Queue("Alice", "Batch " + std::to_string(k) + ".tif");
  for (int k = 1; k <= 12; ++k) {
    const fs::path image = watch_ / "Alice" / ("Batch " + std::to_string(k) + ".tif");
    // Batch k is set 60 minus k minutes old: Batch 1 is 59 minutes old and Batch 12 is 48.
    // Later.tif is brand new, yet it must not wait behind all twelve.
    fs::last_write_time(image, fs::file_time_type::clock::now() - std::chrono::minutes(60 - k));
  }
  Queue("front desk", "Later.tif");
  ServiceMode service = Service(Settings());
  Poll(service);
  EXPECT_EQ(Poll(service), 13);

  // The delivery order is recovered from the write times of the PDFs in both inboxes.
  std::vector<std::pair<fs::file_time_type, std::string>> delivered;
  for (const char* user : {"Alice", "Front Desk"})
    for (const std::string& name : EntriesOf(Inbox(user)))
      delivered.emplace_back(fs::last_write_time(Inbox(user) / name), name);
  std::sort(delivered.begin(), delivered.end());
  ASSERT_EQ(delivered.size(), 13u);
  std::vector<std::string> firstThree;
  for (size_t k = 0; k < 3; ++k) firstThree.push_back(delivered[k].second);
  // Later.pdf must be among the first three deliveries, and Alice's first delivered document must
  // be her oldest, Batch 1.
  EXPECT_NE(std::find(firstThree.begin(), firstThree.end(), "Later.pdf"), firstThree.end());
  EXPECT_EQ(firstThree[0] == "Later.pdf" ? firstThree[1] : firstThree[0], "Batch 1.pdf");
}

TEST_F(ServiceModeTest, AMarkerBeforeItsImageWaitsForIt) {
  WriteText(watch_ / "Alice" / "message.msg", "");
  ServiceMode service = Service(Settings());
  Poll(service);
  // A marker alone is still there six seconds after it appeared.
  Poll(service, 5);
  EXPECT_EQ(EntriesOf(watch_ / "Alice"), std::vector<std::string>{"message.msg"});
  // The image is queued without a marker, since the earlier one still stands.
  Queue("Alice", "Late.tif", false);
  Poll(service);
  EXPECT_EQ(Poll(service), 1);
  EXPECT_EQ(EntriesOf(Inbox("Alice")), std::vector<std::string>{"Late.pdf"});
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());

  // A marker whose image never comes goes after a while.
  WriteText(watch_ / "front desk" / "message.msg", "");
  Poll(service);
  EXPECT_EQ(EntriesOf(watch_ / "front desk"), std::vector<std::string>{"message.msg"});
  // The same lone marker is gone after sixteen seconds, so the limit lies past six and within
  // sixteen seconds.
  Poll(service, 15);
  EXPECT_TRUE(EntriesOf(watch_ / "front desk").empty());
}

// The metrics file is replaced whole: a reader sees the end of a whole file every time.
TEST_F(ServiceModeTest, TheMetricsFileIsReplacedWholeAndCountsWhatHappened) {
  for (const char* name : {"One.tif", "Two.tif"}) Queue("Alice", name);
  Queue("front desk", "Three.tif");
  // Three bytes that are no page: queue_pages stays 3 and errors_total stays 0.
  WriteText(watch_ / "Alice" / "Waiting.tif", "II*");  // queued, unreadable: no pages
  const fs::path metrics = root_ / "metrics" / "folvex_ocr.prom";
  fs::create_directories(metrics.parent_path());
  ServiceSettings settings = Settings();
  settings.metricsFile = metrics.string();
  ServiceMode service = Service(settings);
  std::atomic<bool> done = false;
  std::atomic<int> reads = 0, torn = 0;
  // Reads the file as fast as it can. A read lacking the summary's count line or a final newline
  // counts as torn.
  std::thread reader([&] {
    while (!done) {
      const std::string text = FileText(metrics);
      // Empty reads, such as before the first write, are not counted.
      if (text.empty()) continue;
      ++reads;
      if (text.find("folvex_ocr_page_seconds_count ") == std::string::npos || text.back() != '\n') ++torn;
    }
  });
  service.UpdateWatchPath();
  // UpdateWatchPath alone already writes the metrics, with the three readable queued pages.
  EXPECT_NE(FileText(metrics).find("\nfolvex_ocr_queue_pages 3\n"), std::string::npos);
  Poll(service);
  Poll(service);
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  const std::string text = FileText(metrics);
  for (const char* line :
       {"folvex_ocr_documents_total 3\n", "folvex_ocr_pages_total 3\n", "folvex_ocr_errors_total 0\n",
        "folvex_ocr_queue_pages 0\n", "folvex_ocr_page_seconds_count 3\n", "# TYPE folvex_ocr_page_seconds summary\n",
        "# TYPE folvex_ocr_queue_pages gauge\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  // Only the final file remains, so whatever the service writes while replacing it is gone
  // afterwards.
  EXPECT_EQ(EntriesOf(metrics.parent_path()), std::vector<std::string>{"folvex_ocr.prom"});
}

// A service started for German reads German pages (the data is a recommended package).
TEST_F(ServiceModeTest, AServiceStartedForGermanReadsGermanPages) {
  // Skipped where the German traineddata is not installed.
  if (!fs::exists("/usr/share/tesseract-ocr/5/tessdata/deu.traineddata")) GTEST_SKIP() << "tesseract-ocr-deu missing";
  const std::vector<std::string> german = {"Rechnung f\xC3\xBCr die B\xC3\xBCror\xC3\xA4ume in M\xC3\xBCnchen",
                                           "Die Lieferung nach K\xC3\xB6ln folgt im M\xC3\xA4rz"};
  TextPage page{german};
  WriteTextPage((watch_ / "Alice" / "Rechnung.tif").string(), page);
  WriteText(watch_ / "Alice" / "message.msg", "");
  ServiceSettings settings = Settings();
  // The language is given by its English name, not by a data file name.
  settings.language = "German";
  ServiceMode service = Service(settings);
  Poll(service);
  EXPECT_EQ(Poll(service), 1);
  EXPECT_TRUE(HasWords(PdfWords((Inbox("Alice") / "Rechnung.pdf").string()), german));
  // A language that looks like a path is refused when the service is built, with RecognitionError.
  settings.language = "../../etc/passwd";
  EXPECT_THROW(Service(settings), RecognitionError);
}

// Two services on one server root: every queued image is delivered exactly once.
TEST_F(ServiceModeTest, TwoServicesTakeEachImageOnce) {
  for (const char* name : {"A.tif", "B.tif", "C.tif"}) Queue("Alice", name);
  for (const char* name : {"D.tif", "E.tif"}) Queue("front desk", name);
  std::vector<pid_t> services;
  for (int copy = 0; copy < 2; ++copy)
    services.push_back(StartOcrProgram("folvex-ocr", {"serve", server_.string()}, {}));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Waits until both inboxes are full and WatchPath shows zero queued pages, or until 120 seconds
  // pass.
  while ((EntriesOf(Inbox("Alice")).size() < 3 || EntriesOf(Inbox("Front Desk")).size() < 2 ||
          WatchPathText().find(Line(0)) == std::string::npos) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Another 1.5 seconds lets both services poll past the one-second settling time, so any second
  // delivery would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a second look by both
  for (const pid_t pid : services) {
    // SIGTERM must end each service in good order, which EndedWell checks.
    kill(pid, SIGTERM);
    EXPECT_TRUE(EndedWell(pid));
  }
  EXPECT_EQ(EntriesOf(Inbox("Alice")), (std::vector<std::string>{"A.pdf", "B.pdf", "C.pdf"}));
  EXPECT_EQ(EntriesOf(Inbox("Front Desk")), (std::vector<std::string>{"D.pdf", "E.pdf"}));
  EXPECT_TRUE(EntriesOf(watch_ / "Alice").empty());
  EXPECT_TRUE(EntriesOf(watch_ / "front desk").empty());
  // The other service's line is still untouched, and ours now counts zero pages.
  EXPECT_EQ(WatchPathText(), "/srv/other queue;17\r\n" + Line(0));
}

}  // namespace
}  // namespace folvex::ocr_program::testing
