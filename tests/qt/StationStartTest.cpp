// The real window on the real scanner library: start-up on the virtual scanner leaves
// the station ready to scan, and File > Exit writes the preferences.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "scanner/library/TwainScannerLibrary.h"
#include "tests/qt/WindowTest.h"

namespace folvex::test {
namespace {

// Wires the real TwainScannerLibrary into the station's ports and writes the files start-up reads:
// a Scanners.ini with SANE off and the virtual scanner as default, and a serverpath.txt naming a
// server folder under the test root.
class StationStartTest : public WindowTest {
 protected:
  StationStartTest() {
    ports.twain = &library;
    // withLibrary is declared after library, so it is destroyed first, and the ports stop naming
    // the library before the library itself goes.
    withLibrary = std::make_unique<ScopedPorts>(ports);
    WriteFile(home / ".config/FolvexScan/Scanners.ini",
              "[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=Folvex Virtual Scanner\n");
    WriteFile(Working() / "serverpath.txt", (root / "server").string());
    std::filesystem::create_directories(root / "server/FilesToArchive");  // the users' inboxes
  }
  std::filesystem::path Working() const { return home / ".local/share/FolvexTemp"; }

  scanner::library::TwainScannerLibrary library{desktop};
  std::unique_ptr<ScopedPorts> withLibrary;
};

TEST_F(StationStartTest, ReadyOnTheVirtualScannerAndExitSavesTheElevenKeys) {
  model.Form_Load();

  EXPECT_EQ(ViewOf<QLabel>(model.lblStatus).text(), "Current Scanner: Folvex Virtual Scanner");
  EXPECT_TRUE(ViewOf<QPushButton>(model.CmdStartJob).isEnabled());
  EXPECT_TRUE(ViewOf<QTimer>(model.Timer1).isActive());
  // For each list the view must hold at least two entries and show the same text as the model's
  // control, so model and widget agree after start-up.
  for (Control* list : {&model.cmbFeeder, &model.cmbDuplex, &model.cmbColor, &model.cmbResolution, &model.cmbPaper}) {
    const auto& combo = ViewOf<QComboBox>(*list);
    EXPECT_GE(combo.count(), 2) << list->Name();
    EXPECT_EQ(combo.currentText().toStdString(), list->Text()) << list->Name();
  }
  EXPECT_EQ(ViewOf<QComboBox>(model.cmbResolution).currentText(), "300 dpi Resolution");
  EXPECT_TRUE(desktop.messages.empty());

  ViewOf<QAction>(model.mnuExit).trigger();

  EXPECT_TRUE(desktop.ended);
  // The file is compared byte for byte: eleven keys under [SCAN] in this order, each line ending
  // in CR LF. A change of order, key or line ending fails the test.
  EXPECT_EQ(ReadFile(Working() / "Settings.ini"),
            "[SCAN]\r\nOCRLanguage=0\r\nAutoTrim=0\r\nTrimToSize=0\r\nAutoRotate=0\r\nPreviewer=0\r\n"
            "RequestName=0\r\nPaperSource=0\r\nDuplex=0\r\nResolution=300\r\nPaperSize=3\r\nColor=0\r\n");
}

}  // namespace
}  // namespace folvex::test
