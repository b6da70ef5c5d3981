// The station on SANE's "test" device (enabled for this executable in
// SaneTestBackendTest.cpp): start-up reaches its ready state with the lists filled from
// what the device reports.
#include <gtest/gtest.h>

#include "scanner/ScannerState.h"
#include "tests/scanner/ScannerTestSupport.h"

namespace folvex::test {
namespace {

using SaneStationTest = StationScannerTest;

TEST_F(SaneStationTest, StartUpOnTheTestDevice) {
  WriteScannersIni(std::string("[Scanners]\nSaneDevices=1\nVirtualScanner=0\nDefaultSource=") + kTestDevice + "\n");
  frmScanner& w = StartUp();

  EXPECT_EQ(w.lblStatus.Text(), std::string("Current Scanner: ") + kTestDevice);
  EXPECT_TRUE(w.CmdStartJob.Enabled());
  EXPECT_TRUE(w.Timer1.Enabled());
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(w.cmbFeeder.List(), (std::vector<std::string>{"Scan from SheetFeeder", "Scan from Flatbed"}));
  EXPECT_EQ(w.cmbFeeder.Text(), "Scan from FlatBed");
  // Lineart is Gray at depth 1 on this device.
  EXPECT_EQ(w.cmbColor.List(),
            (std::vector<std::string>{"Scan in Black & White", "Scan in GrayScale", "Scan in Color"}));
  EXPECT_EQ(w.cmbColor.Text(), "Scan in Black & White");
  EXPECT_EQ(w.cmbResolution.List().size(), 11u);
  // The saved default of 200 stays set while black and white shows 300 (the scan sends
  // the shown value).
  EXPECT_EQ(w.cmbResolution.Text(), "300 dpi Resolution");
  EXPECT_EQ(library.TWAIN_GetCurrentResolution(), 200);
  EXPECT_FALSE(w.cmbPaper.List().empty());
  // The device comes up with a scan area of no standard size: it is set to US Letter.
  EXPECT_EQ(w.cmbPaper.Text(), "Paper Size: US Letter");
  EXPECT_EQ(w.scannerState.iniPaperSize, "3");
  EXPECT_EQ(library.TWAIN_Get(ICAP_SUPPORTEDSIZES).current, TWSS_USLETTER);
  EXPECT_EQ(w.scannerState.sFileFormat, "TIF");

  w.cmbColor.SetText("Scan in GrayScale");
  w.cmbColor_Click();
  EXPECT_EQ(library.TWAIN_GetPixelType(), TWPT_GRAY);
  EXPECT_EQ(w.cmbResolution.Text(), "200 dpi Resolution");
  EXPECT_EQ(library.TWAIN_GetCurrentResolution(), 200);
}

}  // namespace
}  // namespace folvex::test
