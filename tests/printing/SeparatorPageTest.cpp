// "Print Separator Page" through the window model onto a real CUPS queue: a private
// scheduler with a PDF printer (see cups_queue.sh), read back with poppler's tools.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "diagnostics/ErrorReport.h"
#include "printing/qt/QtPrinter.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuestion =
    "An END OF JOB page separator will now be printed to the current default printer. Do you wish to continue?";

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The private schedulers' folder; the test is skipped with the reason when they are not there.
class SeparatorPageTest : public StationTest {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("FOLVEX_CUPS_DIR");
    if (dir == nullptr) GTEST_SKIP() << "FOLVEX_CUPS_DIR is not set: run through ctest";
    cupsDir = dir;
    const std::string status = ReadFile(cupsDir / "status");
    if (status != "ok\n") GTEST_SKIP() << "no private CUPS queue: " << status;
    ports.printer = &printer;
    scoped = std::make_unique<ScopedPorts>(ports);
    platform->SetClock({2026, 12, 16, 8, 0, 0, 0}, false);  // a Wednesday
    DebugLogInitialize();
    for (const auto& entry : fs::directory_iterator(cupsDir / "out")) earlier.insert(entry.path());
    jobsBefore = Jobs();
  }

  // Every job the scheduler was ever given, done ones too: a print that was not sent
  // shows here at once, without waiting for a backend that might still write.
  static std::string Jobs() { return Shell("lpstat -W all -o 2>&1"); }

  std::string Log() { return ReadFile(home / ".local/share/FolvexTemp/FolvexScan/Log Files/FolvexScan_Wednesday.log"); }

  // What the PDF printer wrote since the test began.
  std::vector<fs::path> Printed() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(cupsDir / "out"))
      if (!earlier.count(entry.path())) files.push_back(entry.path());
    return files;
  }

  // Waits for the queue to deliver one whole PDF (the backend writes it in the
  // background, so a file may be there before it is complete).
  fs::path WaitForPrintedPdf() {
    for (int i = 0; i < 300; ++i) {
      const auto files = Printed();
      if (files.size() == 1 &&
          Shell("pdfinfo '" + files[0].string() + "' 2>/dev/null").find("Pages:") != std::string::npos)
        return files[0];
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  fs::path cupsDir;
  std::set<fs::path> earlier;
  std::string jobsBefore;
  printing::qt::QtPrinter printer;
  std::unique_ptr<ScopedPorts> scoped;
  frmScanner window;
};

struct WordBox {
  double left, top;  // points from the page's top-left corner
};

// Every "END" word of the printed page with its box, from pdftotext -bbox.
std::vector<WordBox> EndWords(const fs::path& pdf) {
  const std::string html = Shell("pdftotext -bbox '" + pdf.string() + "' -");
  static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>END</word>)re");
  std::vector<WordBox> boxes;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    boxes.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return boxes;
}

using CupsDefaultPrinter = SeparatorPageTest;

TEST_F(CupsDefaultPrinter, PrintsOnePageWithTheThreeTextsAtTheirPlaces) {
  desktop.msgBoxAnswers = {vbOK};
  window.mnuPrintEOJ.Click();

  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text, kQuestion);
  EXPECT_EQ(desktop.messages[0].title, "Print Job Separator Page");
  EXPECT_EQ(desktop.messages[0].style, vbOKCancel);

  const fs::path pdf = WaitForPrintedPdf();
  ASSERT_FALSE(pdf.empty()) << "the queue delivered no single PDF";
  EXPECT_NE(Shell("pdfinfo '" + pdf.string() + "'").find("Pages:           1\n"), std::string::npos);
  EXPECT_NE(Shell("pdffonts '" + pdf.string() + "'").find("LiberationSans"), std::string::npos)
      << "Arial or its metric twin Liberation Sans";

  // The printable area's corner on this printer's default paper.
  QPrinter device(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  const QRectF paint = device.pageLayout().paintRect(QPageLayout::Inch);
  const std::vector<WordBox> words = EndWords(pdf);
  ASSERT_EQ(words.size(), 3u);
  const double expected[3][2] = {{1.5, 4}, {3.5, 5}, {5.5, 6}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(words[i].left / 72, paint.left() + expected[i][0], 0.05) << "text " << i + 1;
    EXPECT_NEAR(words[i].top / 72, paint.top() + expected[i][1], 0.05) << "text " << i + 1;
  }
  const std::string log = Log();
  EXPECT_NE(log.find("<mnuPrintEOJ_Click>  Start."), std::string::npos);
  EXPECT_NE(log.find("</mnuPrintEOJ_Click>  End."), std::string::npos);
}

TEST_F(CupsDefaultPrinter, CancelInTheQuestionPrintsNothing) {
  desktop.msgBoxAnswers = {vbCancel};
  window.mnuPrintEOJ.Click();

  EXPECT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(Jobs(), jobsBefore) << "no job sent to the printer";
  EXPECT_TRUE(Printed().empty());
  const std::string log = Log();
  EXPECT_NE(log.find("<mnuPrintEOJ_Click>  Start."), std::string::npos);
  EXPECT_NE(log.find("</mnuPrintEOJ_Click>  End."), std::string::npos);
}

using CupsWithoutDefaultPrinter = SeparatorPageTest;

TEST_F(CupsWithoutDefaultPrinter, SaysNoDefaultPrinterIsSelectedAndPrintsNothing) {
  desktop.msgBoxAnswers = {vbOK};
  window.mnuPrintEOJ.Click();

  ASSERT_EQ(desktop.messages.size(), 2u);
  EXPECT_EQ(desktop.messages[1].text,
            "A default printer has not been selected in the Windows Printer Driver screen. "
            "Select a printer as the default printer and then try again.");
  EXPECT_EQ(desktop.messages[1].title, "Folvex Scanner");
  EXPECT_EQ(desktop.messages[1].style, vbOKOnly);
  EXPECT_EQ(Jobs(), jobsBefore) << "no job sent to the printer";
  EXPECT_TRUE(Printed().empty());
  const std::string log = Log();
  EXPECT_NE(log.find("*** ERROR *** FolvexScan.frmScanner.mnuPrintEOJ_Click.1: 482 - Printer error"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("</mnuPrintEOJ_Click>  End."), std::string::npos);
}

}  // namespace
}  // namespace folvex::test
