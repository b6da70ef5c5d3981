#pragma once
// The station's one window: every control as data, the state of each subsystem, and the
// handlers bound to its controls and start-up. Handlers of each subsystem live in that
// subsystem's folder; this header declares them all. What a subsystem does beyond them
// (the scanning run, the scanner's settings, ...) and what one subsystem asks of another
// are free functions declared in that subsystem's own headers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "window/Control.h"

namespace folvex {

// Each subsystem's state is declared in its own folder, and only the files that use it
// include it: the window holds one of each.
namespace jobs {
struct ScanJob;
}
namespace ocr {
struct OcrState;
}
namespace scanner {
struct ScannerState;
}
namespace settings {
struct StationFolders;
}

// Window sizes in twips.
constexpr int kNarrowWidth = 6420;
constexpr int kWideWidth = 12225;
constexpr int kWindowHeight = 8550;

class frmScanner {
 public:
  frmScanner();
  ~frmScanner();
  frmScanner(const frmScanner&) = delete;
  frmScanner& operator=(const frmScanner&) = delete;

  // Controls in drawing order (containers before what they hold).
  const std::vector<Control*>& Controls() const { return controls_; }

  // Closes the window: runs its shutdown steps once (Form_Unload, which the constructor
  // binds), then ends the program.
  void Unload();
  // Ends the program at once, without Form_Unload.
  void EndAtOnce();
  // True once the program is ending (either way); no handler should run after that.
  bool Unloaded() const { return unloaded_; }

  // Events.
  void Form_Load();
  void Form_Unload();

  // Handlers bound to the controls.
  void cmbScanTo_Click();
  void CmdStartJob_Click();
  void cmdAddPages_Click();
  void cmdCancelScan_Click();
  void cmdCloseJob_Click();
  void chkScanOptions_Click();
  void chkAutoTrim_Click();
  void chkTrimToSize_Click();
  void cmbFeeder_Click();
  void cmbDuplex_Click();
  void cmbColor_Click();
  void cmbResolution_Click();
  void cmbPaper_Click();
  void chkOCR_Click();
  void optEnglish_Click();
  void optFrench_Click();
  void Timer1_Timer();
  void mnuSelScanner_Click();
  void mnuPrintEOJ_Click();
  void mnuRemoteScan_Click();
  void mnuExit_Click();
  void mnuAbout_Click();

  // Start-up stages that other subsystems fill in.
  void ChooseOcrMode();
  void GetIniFileSettings();
  void SaveIniSettings();
  void LoadUserList();
  void IsScanners();

 private:
  // Runs one start-up step: a permission-denied failure is ignored, any other shows the
  // start-up box and closes the window. False when start-up must stop.
  template <class Body>
  bool StartUpStep(int16_t step, Body&& body);

  Control& Add(ControlKind kind, const char* name, Control* container, Place place, const char* text = "");
  struct SubsystemStates;
  std::unique_ptr<SubsystemStates> states_;
  std::vector<Control*> controls_;
  std::vector<std::unique_ptr<Control>> owned_;
  bool unloaded_ = false;
  void (frmScanner::*shutdown_)() = nullptr;  // what Unload runs before the program ends

 public:
  // The state of each subsystem, written only by that subsystem (docs/code-layout.md).
  settings::StationFolders& folders;
  ocr::OcrState& ocrState;
  scanner::ScannerState& scannerState;
  jobs::ScanJob& scanJob;
  int32_t nTimerTicks = 0;  // the window's own: ticks of the progress bar's sweep

  // The window itself: caption, width and height, visible.
  Control& form;

  Control& Frame4;
  Control& cmbScanTo;
  Control& Shape1;
  Control& CmdStartJob;
  Control& cmdAddPages;
  Control& TxtPages;
  Control& cmdCancelScan;
  Control& cmdCloseJob;
  Control& Frame2;
  Control& chkScanOptions;
  Control& chkAutoTrim;
  Control& chkTrimToSize;
  Control& chkAutoRotate;
  Control& chkPreviewer;
  Control& chkRequestName;
  Control& Frame5;
  Control& cmbFeeder;
  Control& cmbDuplex;
  Control& cmbColor;
  Control& cmbResolution;
  Control& cmbPaper;
  Control& lblDupON;
  Control& lblMode;
  Control& lblRes300;
  Control& lblLetter;
  Control& Line4;
  Control& Line2;
  Control& Line3;
  Control& chkOCR;
  Control& lblOCR;
  Control& optEnglish;
  Control& optFrench;
  Control& txtOCR;
  Control& lblRes;
  Control& LEAD1;
  Control& lblPreview;
  Control& lblStatus;
  Control& Probar;
  Control& lblMessage;
  Control& lblSettings;
  Control& Timer1;

  Control& mnuFile;
  Control& mnuSelScanner;
  Control& mnuPrintEOJ;
  Control& mnuRemoteScan;
  Control& mnuSep;
  Control& mnuExit;
  Control& mnuHelp;
  Control& mnuAbout;
};

}  // namespace folvex
