// "Print Separator Page" from the real window's File menu: onto the private CUPS queue of
// the printing tests (see tests/printing/cups_queue.sh) when it is there, and on a
// machine whose print system has no default printer.
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "tests/e2e/EndToEndTest.h"

namespace folvex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuestion =
    "An END OF JOB page separator will now be printed to the current default printer. Do you wish to continue?";

using SeparatorPageRoad = EndToEndTest;

TEST_F(SeparatorPageRoad, PrintsOneSeparatorSheetOnTheDefaultPrinter) {
  const char* dir = std::getenv("FOLVEX_CUPS_DIR");
  if (dir == nullptr) GTEST_SKIP() << "FOLVEX_CUPS_DIR is not set: run through ctest";
  const fs::path out = fs::path(dir) / "out";
  if (const std::string status = ReadFile(fs::path(dir) / "status"); status != "ok\n")
    GTEST_SKIP() << "no private CUPS queue: " << status;
  std::set<fs::path> earlier;
  for (const auto& entry : fs::directory_iterator(out)) earlier.insert(entry.path());

  StationDriver& s = Launch();
  s.Answer(kQuestion, "OK");
  s.Menu("mnuPrintEOJ");

  ASSERT_EQ(s.Boxes().size(), 1u);
  EXPECT_EQ(s.Boxes()[0].title, "Print Job Separator Page");
  // The PDF printer writes its file in the background: wait for one whole PDF.
  fs::path printed;
  ASSERT_TRUE(s.WaitUntil([&] {
    for (const auto& entry : fs::directory_iterator(out))
      if (!earlier.count(entry.path()) && PdfInfo(entry.path()).count("Pages")) printed = entry.path();
    return !printed.empty();
  })) << "the queue printed nothing";
  EXPECT_EQ(PdfInfo(printed)["Pages"], "1");
  const std::string text = Output("pdftotext '" + printed.string() + "' -");
  size_t times = 0;
  for (size_t at = text.find("END OF SCAN JOB"); at != std::string::npos; at = text.find("END OF SCAN JOB", at + 1))
    ++times;
  EXPECT_EQ(times, 3u) << text;
  EXPECT_NE(Log().find("</mnuPrintEOJ_Click>  End."), std::string::npos);
}

TEST_F(SeparatorPageRoad, SaysSoWhenThereIsNoDefaultPrinter) {
  // A print system that answers nowhere has no default printer.
  setenv("CUPS_SERVER", (root / "no-cups.sock").c_str(), 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");

  StationDriver& s = Launch();
  s.Answer(kQuestion, "OK");
  s.Answer("A default printer has not been selected", "OK");
  s.Menu("mnuPrintEOJ");

  ASSERT_EQ(s.Boxes().size(), 2u);
  EXPECT_EQ(s.Boxes()[1].text,
            "A default printer has not been selected in the Windows Printer Driver screen. "
            "Select a printer as the default printer and then try again.");
  EXPECT_EQ(s.Boxes()[1].title, "Folvex Scanner");
  EXPECT_NE(Log().find("*** ERROR *** FolvexScan.frmScanner.mnuPrintEOJ_Click."), std::string::npos) << Log();
  // The station carries on.
  EXPECT_EQ(JobCommands(), kReady);
}

}  // namespace
}  // namespace folvex::e2e
