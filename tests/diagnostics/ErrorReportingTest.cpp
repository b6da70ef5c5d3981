// The error reporter, the log's set-up at start-up and the fatal-error boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/ErrorReport.h"
#include "diagnostics/Reported.h"
#include "tests/support/StationTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

// Fixture that sets the clock to Wednesday 16 December 2026, 08:00. LogFile is where the log set
// up at start-up writes on that day, under the home's working folder.
class ErrorReportingTest : public StationTest {
 protected:
  ErrorReportingTest() { platform->SetClock({2026, 12, 16, 8, 0, 0, 0}, false); }  // a Wednesday

  fs::path LogFile() { return home / ".local/share/FolvexTemp/FolvexScan/Log Files/FolvexScan_Wednesday.log"; }
};

// The global log must exist after initialization. Its instance ID is digits only, at most 9999998,
// and appears in the header's title line.
TEST_F(ErrorReportingTest, DebugLogInitializeSetsUpTheLogInTheWorkingFolder) {
  DebugLogInitialize();
  ASSERT_NE(diagnostics::DebugLog(), nullptr);
  EXPECT_EQ(diagnostics::DebugLog()->Path(), (home / ".local/share/FolvexTemp/FolvexScan/Log Files").string());
  const std::string instance = diagnostics::DebugLog()->ApplicationInstanceID();
  ASSERT_FALSE(instance.empty());
  EXPECT_EQ(instance.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_LE(std::stol(instance), 9999998);
  const std::string log = ReadFile(LogFile());
  EXPECT_NE(log.find("   " + instance + "   -                      Initialized Logging"), std::string::npos);
  EXPECT_TRUE(desktop.messages.empty());
}

// The log line is "*** ERROR ***  <procedure>.<line>: <number> - <description>", with the
// description's CRLF kept. The pointer goes back to Default, and the box is titled "Error" with OK
// only, naming the procedure as FolvexScan.<procedure> and showing both versions.
TEST_F(ErrorReportingTest, GenericErrorSubLogsOneLineAndShowsThePlainBox) {
  DebugLogInitialize();
  const std::string instance = diagnostics::DebugLog()->ApplicationInstanceID();
  desktop.pointer = MousePointer::Hourglass;
  diagnostics::GenericErrorSub("GetIniFileSettings", 70, 4, "Permission denied\r\nsecond line");

  EXPECT_EQ(desktop.pointer, MousePointer::Default);
  const std::string log = ReadFile(LogFile());
  EXPECT_NE(log.find("2026-12-16 08:00:00   FolvexScan 1.0.0   " + instance +
                     "   *** ERROR ***  GetIniFileSettings.4: 70 - Permission denied\r\nsecond line\r\n"),
            std::string::npos);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "Error");
  EXPECT_EQ(desktop.messages[0].style, vbOKOnly);
  EXPECT_EQ(desktop.messages[0].text,
            "Error in FolvexScan.GetIniFileSettings\r\nError Number: 70\r\nError Line: 4\r\n"
            "Error Description: Permission denied\r\nsecond line\r\nDistribution Version 1.0.0\r\n"
            "Development Version 1.0.0\r\nPlease notify your Network Administrator.");
}

// The error line reported is the last step passed before the throw, 3, not the highest possible.
// EEXIST appears as number 58, "File already exists", and RunReported returns false.
TEST_F(ErrorReportingTest, RunReportedNamesTheProcedureAndTheFailedStep) {
  const bool finished = diagnostics::RunReported("SetPaperSize", [](diagnostics::Step& step) {
    step(1);
    step(3);
    throw base::ErrorFromErrno(EEXIST);
  });
  EXPECT_FALSE(finished);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text.rfind("Error in FolvexScan.SetPaperSize\r\nError Number: 58\r\nError Line: 3\r\n"
                                           "Error Description: File already exists\r\n",
                                           0),
            0u);
}

// A desktop whose boxes always fail.
class FailingBoxes : public ScriptedDesktop {
 public:
  // Records the box in ScriptedDesktop first, so the test can count it, then throws.
  MsgBoxResult MsgBox(const std::string& text, int style, const std::string& title) override {
    ScriptedDesktop::MsgBox(text, style, title);
    throw base::StationError(base::kErrInternal, "no display");
  }
};

// The throwing first box is itself reported through GenericErrorSub at step 4, with number 51.
// That second box throws too, and reporting ends there: two boxes and two error lines in the log.
TEST_F(ErrorReportingTest, AFailingReportIsReportedOnceAndThenStops) {
  FailingBoxes boxes;
  PortSet failing = ports;
  failing.desktop = &boxes;
  // The failing desktop replaces the normal one only while scoped lives. It must be installed
  // before DebugLogInitialize.
  ScopedPorts scoped(failing);
  DebugLogInitialize();

  diagnostics::GenericErrorSub("Scan", 5, 2, "broken");

  ASSERT_EQ(boxes.messages.size(), 2u);
  EXPECT_EQ(boxes.messages[1].text.substr(0, 36), "Error in FolvexScan.GenericErrorSub\r");
  const std::string log = ReadFile(LogFile());
  EXPECT_NE(log.find("*** ERROR ***  Scan.2: 5 - broken"), std::string::npos);
  EXPECT_NE(log.find("*** ERROR ***  GenericErrorSub.4: 51 - no display"), std::string::npos);
}

// Both boxes are titled "FolvexScan Error" with OK only. Paragraph B begins with the generic error
// text and ends with the subroutine and the detail; AAtStartUp begins with the start-up text.
TEST_F(ErrorReportingTest, FatalBoxesJoinParagraphSubroutineAndDetail) {
  diagnostics::ShowFatalErrorBox(diagnostics::FatalParagraph::B, "cmdCloseJob", "53 - File not found");
  diagnostics::ShowFatalErrorBox(diagnostics::FatalParagraph::AAtStartUp, "Form_Load",
                                 "18 - 58 - File already exists on Line 18");
  ASSERT_EQ(desktop.messages.size(), 2u);
  for (const ShownMessage& m : desktop.messages) {
    EXPECT_EQ(m.title, "FolvexScan Error");
    EXPECT_EQ(m.style, vbOKOnly);
  }
  const std::string& b = desktop.messages[0].text;
  EXPECT_EQ(b.rfind("There was an error in the FolvexScan Program. Please close Folvex Scan and re-start", 0), 0u);
  EXPECT_NE(b.find("Folvex Vendor.\r\n\r\nThe error occurred in subroutine: cmdCloseJob\r\nThe error reported is: "
                   "53 - File not found"),
            std::string::npos);
  EXPECT_EQ(desktop.messages[1].text.rfind("There was an error initializing the FolvexScan Program. Please close "
                                           "Folvex DM and re-start this computer.",
                                           0),
            0u);
}

}  // namespace
}  // namespace folvex::test
