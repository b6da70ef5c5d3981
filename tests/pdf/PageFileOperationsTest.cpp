// The page-file operations as the station asks for them: appending, replacing,
// titles, counts, failures, a damaged page and a full disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "pdf/PageFileOperations.h"
#include "scanner/library/PageFile.h"
#include "scanner/library/virtual/TestPageRenderer.h"
#include "tests/pdf/PdfTestSupport.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

// The failure callback adds each reason to failures; failures is declared before files, so it is
// built before files and destroyed after it, and any reason reported while files is destroyed
// still has somewhere to go.
class PageFileOperationsTest : public StationTest {
 protected:
  PageFileOperationsTest() : files([this](const std::string& reason) { failures.push_back(reason); }) {}

  // Writes pages [first, last] of the TIFF to the PDF, one write each.
  std::vector<int> WritePages(int first, int last) {
    // LoadPage returns 0 when it fails; WriteToFilename returns 0 on success and -1 on failure,
    // and each handle is freed once its write is done.
    std::vector<int> results;
    for (int i = first; i <= last; ++i) {
      const intptr_t page = files.LoadPage(tif, i);
      results.push_back(files.WriteToFilename(page, pdf));
      files.Free(page);
    }
    return results;
  }

  std::string tif = (root / "image.tif").string();
  std::string pdf = (root / "Scanner-1.pdf").string();
  std::vector<std::string> failures;
  pdf::PageFileOperations files;
};

std::vector<TiffPageSpec> Group4Pages(int count, int width = 301, int height = 217) {
  std::vector<TiffPageSpec> pages;
  for (int i = 1; i <= count; ++i) pages.push_back({.width = width, .height = height, .seed = i});
  return pages;
}

TEST_F(PageFileOperationsTest, AppendedPagesShowWhenTheFlagGoesOffAndLaterPagesLeaveThemAsWritten) {
  WriteTiff(tif, Group4Pages(3));
  files.SetPdfTitle("First");
  // While the append flag is on, writes add pages to one document, and turning it off finishes
  // that document.
  files.SetFileAppendFlag(1);
  EXPECT_EQ(WritePages(0, 1), (std::vector<int>{0, 0}));
  // Nothing a reader of the folder would take for a PDF until the document is whole.
  for (const std::string& name : FolderNames(root.string())) EXPECT_FALSE(name.ends_with(".pdf")) << name;
  const auto whileBuilding = FolderNames(root.string());
  files.SetFileAppendFlag(0);
  // Finishing must not add a name to the folder, so the part built under another name takes the
  // PDF's place instead of standing beside it.
  EXPECT_EQ(FolderNames(root.string()).size(), whileBuilding.size()) << "the part was not put in place";
  ASSERT_EQ(files.GetFilePageCount(pdf), 2);
  // These bytes must stay the start of the file after the next append, so later pages are added
  // after them and the first pages are not written again.
  const std::string firstTwo = ReadBytes(pdf);

  files.SetPdfTitle("Second");
  files.SetFileAppendFlag(1);
  EXPECT_EQ(WritePages(2, 2), (std::vector<int>{0}));
  files.SetFileAppendFlag(0);

  EXPECT_EQ(files.GetFilePageCount(pdf), 3);
  EXPECT_TRUE(failures.empty());
  const std::string all = ReadBytes(pdf);
  EXPECT_EQ(all.compare(0, firstTwo.size(), firstTwo), 0) << "the first pages were rewritten";
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  // The title set for the second append replaces the first one.
  EXPECT_EQ(PdfTitle(pdf), "Second");
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pages[i].data == TiffPageStrip(tif, i)) << "page " << i + 1;
}

// A close reads the page file from its first page to its last, each page from the one
// before; pages asked for in another order, or again, or from a page file rewritten
// meanwhile, are read just the same.
TEST_F(PageFileOperationsTest, PagesInAnyOrderAndFromARewrittenFileAreTheRightPages) {
  WriteTiff(tif, Group4Pages(4));
  std::vector<std::string> strips;
  for (int i = 0; i < 4; ++i) strips.push_back(TiffPageStrip(tif, i));
  files.SetFileAppendFlag(1);
  // Page 3 appears twice and the pages are out of order, so the PDF must hold five pages in
  // exactly this order.
  const std::vector<int> order = {2, 0, 3, 3, 1};
  for (int index : order) {
    const intptr_t page = files.LoadPage(tif, index);
    EXPECT_EQ(files.WriteToFilename(page, pdf), 0);
    files.Free(page);
  }
  const intptr_t stale = files.LoadPage(tif, 1);
  // The TIFF is rewritten with five pages of a new size while a handle loaded from the old file is
  // still open.
  WriteTiff(tif, Group4Pages(5, 333, 200));
  // Writing the stale handle fails and reports that the file changed; the PDF is not spoiled.
  EXPECT_EQ(files.WriteToFilename(stale, pdf), -1);
  files.Free(stale);
  // A page loaded from the rewritten file is written normally, which makes six pages in all.
  const intptr_t fifth = files.LoadPage(tif, 4);
  EXPECT_EQ(files.WriteToFilename(fifth, pdf), 0);
  files.Free(fifth);
  files.SetFileAppendFlag(0);

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("changed after its page was loaded"), std::string::npos) << failures[0];
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 6u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(pages[i].data == strips[order[i]]) << "page " << i + 1;
  EXPECT_TRUE(pages[5].data == TiffPageStrip(tif, 4));
}

TEST_F(PageFileOperationsTest, WithoutTheAppendFlagEachWriteReplacesTheFile) {
  WriteTiff(tif, Group4Pages(2));
  // Each write without the append flag replaces the file, so only the second page, index 1, is
  // left.
  EXPECT_EQ(WritePages(0, 1), (std::vector<int>{0, 0}));
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].data == TiffPageStrip(tif, 1));
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
}

TEST_F(PageFileOperationsTest, TheTitleIsStoredAsTyped) {
  WriteTiff(tif, Group4Pages(1));
  // The titles hold non-ASCII text, parentheses, a backslash and quotes, which PDF string syntax
  // must escape or encode; each write replaces the file and its title.
  for (const std::string title : {"Rechnung März (2024) \\ \"done\"", "見積書 No.7", "Scanner-7"}) {
    files.SetPdfTitle(title);
    WritePages(0, 0);
    EXPECT_EQ(PdfTitle(pdf), title);
  }
}

TEST_F(PageFileOperationsTest, WhatCannotBeDoneFailsWithALineForTheLog) {
  WriteTiff(tif, Group4Pages(2));
  const std::string text = WriteFile(root / "notes.txt", "not an image\n");
  // Only this count succeeds; each of the seven calls after it reports exactly one failure.
  EXPECT_EQ(files.GetFilePageCount(tif), 2);
  EXPECT_EQ(files.GetFilePageCount((root / "missing.tif").string()), -1);
  EXPECT_EQ(files.GetFilePageCount(text), -1);
  // Index 2 is past the end of a two-page file.
  EXPECT_EQ(files.LoadPage(tif, 2), 0);
  EXPECT_EQ(files.LoadPage(text, 0), 0);
  EXPECT_EQ(files.WriteToFilename(0, pdf), -1);
  const intptr_t page = files.LoadPage(tif, 0);
  // The output must be a PDF name, and its folder must exist.
  EXPECT_EQ(files.WriteToFilename(page, (root / "copy.tif").string()), -1);
  EXPECT_EQ(files.WriteToFilename(page, (root / "gone" / "x.pdf").string()), -1);
  files.Free(page);
  // None of the failing calls leaves a PDF behind.
  EXPECT_FALSE(std::filesystem::exists(pdf));
  ASSERT_EQ(failures.size(), 7u);
  for (const std::string& line : failures) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST_F(PageFileOperationsTest, ADamagedPageIsLeftOutAndTheOthersWritten) {
  WriteTiff(tif, Group4Pages(3, 1200, 900));
  DamagePageData(tif, 1);
  files.SetFileAppendFlag(1);
  // The damaged middle page fails on its own and the document goes on, so the second PDF page is
  // TIFF index 2.
  EXPECT_EQ(WritePages(0, 2), (std::vector<int>{0, -1, 0}));
  files.SetFileAppendFlag(0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("damaged page"), std::string::npos) << failures[0];
  EXPECT_EQ(files.GetFilePageCount(pdf), 2);
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[1].data == TiffPageStrip(tif, 2));
}

TEST_F(PageFileOperationsTest, TheStationsOwnPagesGoInWithoutADecodeAndOutsidePagesAreChecked) {
  WriteTiff(tif, Group4Pages(3, 1200, 900));
  // A page whose Group 4 codes end early: only a decode finds it.
  const auto [offset, size] = TiffStripPlace(tif, 1);
  {
    std::fstream file(tif, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset + size / 2));
    file.write(std::string(8, '\0').data(), 8);
  }
  struct Case {
    pdf::DecodeCheck check;
    long decodes;
    std::vector<int> written;
  };
  for (const Case& c :
       {Case{pdf::DecodeCheck::kNow, 3, {0, -1, 0}}, Case{pdf::DecodeCheck::kWrittenHere, 0, {0, 0, 0}}}) {
    // Each case starts a new document instead of appending to the one before.
    std::filesystem::remove(pdf);
    pdf::PageFileOperations own([](const std::string&) {}, c.check);
    // PagesDecodedSoFar is a counter shared by all instances, so only its increase during this
    // case is compared.
    const long before = pdf::PagesDecodedSoFar();
    own.SetFileAppendFlag(1);
    std::vector<int> results;
    for (int i = 0; i < 3; ++i) {
      const intptr_t page = own.LoadPage(tif, i);
      results.push_back(own.WriteToFilename(page, pdf));
      own.Free(page);
    }
    own.SetFileAppendFlag(0);
    EXPECT_EQ(results, c.written);
    EXPECT_EQ(pdf::PagesDecodedSoFar() - before, c.decodes);
  }
}

TEST_F(PageFileOperationsTest, AFullDiskLeavesNoPdfAndNoPart) {
  WriteTiff(tif, Group4Pages(6, 1700, 2200));
  const auto before = FolderNames(root.string());
  // The limit on file size stands for the full disk, in a child so that the test's own
  // files are not limited.
  const pid_t child = fork();
  if (child == 0) {
    // SIGXFSZ is ignored, so going past the limit makes the write return an error instead of
    // killing the child.
    std::signal(SIGXFSZ, SIG_IGN);
    // 200 KiB for the file-size limit, which six pages of 1700 by 2200 are expected to go past.
    const rlimit limit{200 * 1024, 200 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    files.SetFileAppendFlag(1);
    const std::vector<int> results = WritePages(0, 5);
    files.SetFileAppendFlag(0);
    const bool failedWrite = std::find(results.begin(), results.end(), -1) != results.end();
    // The child exits through _exit so that no test framework or atexit code runs in it; it exits
    // 0 only when a write failed and no readable PDF is left.
    _exit(failedWrite && files.GetFilePageCount(pdf) == -1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent sees the folder exactly as it was: no PDF and no part file.
  EXPECT_EQ(FolderNames(root.string()), before);
}

// The page files the scanner library writes go into one PDF through the operations by
// the names the station asks for them.
TEST_F(PageFileOperationsTest, TheScannerLibrarysOwnPageFilesGoIntoOnePdf) {
  // The same object is used through its PageFiles interface, by the TWAIN_ and DIB_ names.
  PageFiles& port = files;
  std::vector<std::string> scanned;
  // One test page each in black and white, gray and RGB, saved as TIFF, plus JPEG for gray and
  // RGB; the RGB TIFF is JPEG-compressed, which makes five files.
  for (int pixelType : {TWPT_BW, TWPT_GRAY, TWPT_RGB}) {
    const pages::PageImage page =
        scanner::library::RenderTestPageImage({210, 297, 100, pixelType, pixelType + 1, {"Invoice"}});
    scanner::library::PageFileOptions options;
    if (pixelType == TWPT_RGB) options.tiff.Set(TWPT_RGB, kTiffJpeg);
    for (const char* extension : {".tif", ".jpg"}) {
      if (pixelType == TWPT_BW && std::string(extension) == ".jpg") continue;
      scanned.push_back((root / ("Temp" + std::to_string(pixelType) + extension)).string());
      scanner::library::WritePageFile(scanned.back(), page, options);
    }
  }
  port.TWAIN_SetPdfTitle("From Scanner");
  port.TWAIN_SetFileAppendFlag(1);
  for (const std::string& file : scanned) {
    EXPECT_EQ(port.DIB_GetFilePageCount(file), 1) << file;
    const intptr_t dib = port.DIB_LoadPage(file, 0);
    EXPECT_EQ(port.DIB_WriteToFilename(dib, pdf), 0) << file;
    port.DIB_Free(dib);
  }
  port.TWAIN_SetFileAppendFlag(0);
  EXPECT_EQ(port.DIB_GetFilePageCount(pdf), static_cast<int>(scanned.size()));
  EXPECT_TRUE(QpdfCheckPasses(pdf, root.string()));
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  // In the order scanned: the black-and-white TIFF as Group 4, the gray TIFF as Flate, then three
  // JPEG pages.
  const std::vector<std::string> filters{"/CCITTFaxDecode", "/FlateDecode", "/DCTDecode", "/DCTDecode", "/DCTDecode"};
  ASSERT_EQ(pages.size(), filters.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].filter, filters[i]) << scanned[i];
    // 595.3 points is 210 mm at 72 points to the inch; every page has about this width, whatever
    // the file type.
    EXPECT_NEAR(pages[i].mediaWidth, 595.3, 0.5) << scanned[i];
  }
  // The JPEG strip of the RGB TIFF and the whole .jpg file go into the PDF without being encoded
  // again.
  EXPECT_TRUE(pages[3].data == TiffPageStrip(scanned[3], 0));
  EXPECT_TRUE(pages[4].data == ReadBytes(scanned[4]));
}

}  // namespace
}  // namespace folvex::test
