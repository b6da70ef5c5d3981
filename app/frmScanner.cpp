/*
 * Builds the station's main window. One heap block holds the folders, OCR, scanner and job states,
 * and the window's reference members point into it. Every control is made by Add in the
 * member-initializer list, each child given its container's address. The constructor then sets the
 * design's looks, joins the two language options into one group, and ties each control's Click to
 * the window's handler, the timer's tick included. The handlers capture this, so they call into
 * the window that owns the controls.
 */
#include "window/frmScanner.h"

#include "jobs/ScanJob.h"
#include "ocr/OcrState.h"
#include "ports/Ports.h"
#include "scanner/ScannerState.h"
#include "settings/StationFolders.h"

namespace folvex {

namespace {
// Design colours, given as red, green and blue parts.
const Color kGrey = Color::Rgb(128, 128, 128);
const Color kLightGrey = Color::Rgb(192, 192, 192);
const Color kLightRed = Color::Rgb(255, 192, 192);
const Color kLightGreen = Color::Rgb(192, 255, 192);
const Color kYellow = Color::Rgb(255, 255, 128);
const Color kPaleYellow = Color::Rgb(255, 255, 192);
const Color kPreviewGrey = Color::Rgb(224, 224, 224);
const Color kWhite = Color::Rgb(255, 255, 255);
}  // namespace

// Each Control lives in its own unique_ptr, so the returned reference stays valid while owned_
// grows; controls_ keeps the same pointers in creation order.
Control& frmScanner::Add(ControlKind kind, const char* name, Control* container, Place place, const char* text) {
  owned_.push_back(std::make_unique<Control>(kind, name, container, place, text));
  controls_.push_back(owned_.back().get());
  return *owned_.back();
}

// The window owns one state of each subsystem.
struct frmScanner::SubsystemStates {
  settings::StationFolders folders;
  ocr::OcrState ocr;
  scanner::ScannerState scanner;
  jobs::ScanJob job;
};

// Defined here, where SubsystemStates is complete, because the unique_ptr's deleter needs the full
// type.
frmScanner::~frmScanner() = default;

// The references into states_ need states_ to be made first. Each Add that passes a container,
// such as &Frame5, needs that container's member already bound. Initialization follows declaration
// order in the class, not the order of this list.
frmScanner::frmScanner()
    : states_(std::make_unique<SubsystemStates>()),
      folders(states_->folders),
      ocrState(states_->ocr),
      scannerState(states_->scanner),
      scanJob(states_->job),
      form(Add(ControlKind::Form, "frmScanner", nullptr, {0, 0, kNarrowWidth, kWindowHeight})),
      Frame4(Add(ControlKind::Frame, "Frame4", &form, {360, 120, 2340, 645}, "Scan to User")),
      cmbScanTo(Add(ControlKind::DropDownList, "cmbScanTo", &Frame4, {120, 240, 2055, 315})),
      Shape1(Add(ControlKind::Shape, "Shape1", &form, {360, 930, 2340, 3210})),
      CmdStartJob(Add(ControlKind::Button, "CmdStartJob", &form, {690, 1125, 1710, 720}, "Start Scan Job")),
      cmdAddPages(Add(ControlKind::Button, "cmdAddPages", &form, {960, 2025, 1215, 345}, "Add Pages")),
      TxtPages(Add(ControlKind::TextBox, "TxtPages", &form, {960, 2445, 1155, 285})),
      cmdCancelScan(Add(ControlKind::Button, "cmdCancelScan", &form, {960, 2850, 1215, 345}, "Cancel Scan")),
      cmdCloseJob(Add(ControlKind::Button, "cmdCloseJob", &form, {690, 3360, 1710, 630}, "Close Scan Job")),
      Frame2(Add(ControlKind::Frame, "Frame2", &form, {360, 4395, 2340, 2505}, "Scanner Options")),
      chkScanOptions(Add(ControlKind::CheckBox, "chkScanOptions", &Frame2, {120, 360, 1695, 255}, "Scan with Options")),
      chkAutoTrim(Add(ControlKind::CheckBox, "chkAutoTrim", &Frame2, {120, 720, 1845, 240}, "Trim Legal to 11 inch")),
      chkTrimToSize(Add(ControlKind::CheckBox, "chkTrimToSize", &Frame2, {120, 1080, 1695, 195}, "Trim to Size")),
      chkAutoRotate(Add(ControlKind::CheckBox, "chkAutoRotate", &Frame2, {120, 1440, 1695, 240}, "Auto Rotate Text")),
      chkPreviewer(Add(ControlKind::CheckBox, "chkPreviewer", &Frame2, {120, 1800, 2055, 255}, "Disable Previewer")),
      chkRequestName(
          Add(ControlKind::CheckBox, "chkRequestName", &Frame2, {120, 2160, 2055, 210}, "Request File Name")),
      Frame5(Add(ControlKind::Frame, "Frame5", &form, {3120, 120, 2865, 6750}, "Scanner Settings")),
      cmbFeeder(Add(ControlKind::DropDownCombo, "cmbFeeder", &Frame5, {285, 400, 2295, 315}, "Set Paper Source")),
      cmbDuplex(Add(ControlKind::DropDownCombo, "cmbDuplex", &Frame5, {285, 795, 2295, 315}, "Set Duplex")),
      cmbColor(Add(ControlKind::DropDownCombo, "cmbColor", &Frame5, {285, 1185, 2295, 315}, "Set Color Mode")),
      cmbResolution(
          Add(ControlKind::DropDownCombo, "cmbResolution", &Frame5, {285, 1560, 2295, 315}, "Set Resolution")),
      cmbPaper(Add(ControlKind::DropDownCombo, "cmbPaper", &Frame5, {285, 1950, 2295, 315}, "Set Paper Size")),
      lblDupON(Add(ControlKind::Label, "lblDupON", &Frame5, {75, 840, 165, 240}, " >")),
      lblMode(Add(ControlKind::Label, "lblMode", &Frame5, {75, 1200, 165, 240}, " >")),
      lblRes300(Add(ControlKind::Label, "lblRes300", &Frame5, {75, 1605, 165, 240}, " >")),
      lblLetter(Add(ControlKind::Label, "lblLetter", &Frame5, {75, 1995, 165, 240}, " >")),
      Line4(Add(ControlKind::Line, "Line4", &Frame5, {0, 2580, 2830, 0})),
      Line2(Add(ControlKind::Line, "Line2", &Frame5, {0, 3000, 2830, 0})),
      Line3(Add(ControlKind::Line, "Line3", &Frame5, {0, 3380, 2830, 0})),
      chkOCR(Add(ControlKind::CheckBox, "chkOCR", &Frame5, {165, 2640, 225, 315})),
      lblOCR(Add(ControlKind::Label, "lblOCR", &Frame5, {360, 2685, 2460, 255}, "lblOCR")),
      optEnglish(Add(ControlKind::OptionButton, "optEnglish", &Frame5, {165, 3105, 975, 255}, "English")),
      optFrench(Add(ControlKind::OptionButton, "optFrench", &Frame5, {1320, 3090, 975, 255}, "French")),
      txtOCR(Add(ControlKind::TextBox, "txtOCR", &Frame5, {50, 3405, 2730, 3280})),
      lblRes(Add(ControlKind::Label, "lblRes", &Frame5, {120, 3480, 2295, 855}, "Label1")),
      LEAD1(Add(ControlKind::ImageArea, "LEAD1", &form, {6390, 210, 5460, 6645})),
      lblPreview(Add(ControlKind::Label, "lblPreview", &LEAD1, {1080, 3000, 3375, 615},
                     "Waiting to Preview next scanned page")),
      lblStatus(Add(ControlKind::Label, "lblStatus", &form, {360, 7050, 5625, 315}, "Label1")),
      Probar(Add(ControlKind::Shape, "Probar", &form, {360, 7080, 255, 285})),
      lblMessage(Add(ControlKind::Label, "lblMessage", &form, {360, 7440, 5625, 315})),
      lblSettings(Add(ControlKind::Label, "lblSettings", &form, {120, 7470, 165, 240}, " >")),
      Timer1(Add(ControlKind::Timer, "Timer1", &form, {})),
      mnuFile(Add(ControlKind::Menu, "mnuFile", nullptr, {}, "&File")),
      mnuSelScanner(Add(ControlKind::Menu, "mnuSelScanner", &mnuFile, {}, "&Select a Scanner")),
      mnuPrintEOJ(Add(ControlKind::Menu, "mnuPrintEOJ", &mnuFile, {}, "&Print Separator Page")),
      mnuRemoteScan(Add(ControlKind::Menu, "mnuRemoteScan", &mnuFile, {}, "&Remote Scan Setup")),
      mnuSep(Add(ControlKind::MenuSeparator, "mnuSep", &mnuFile, {}, "-")),
      mnuExit(Add(ControlKind::Menu, "mnuExit", &mnuFile, {}, "E&xit")),
      mnuHelp(Add(ControlKind::Menu, "mnuHelp", nullptr, {}, "&Help")),
      mnuAbout(Add(ControlKind::Menu, "mnuAbout", &mnuHelp, {}, "&About Folvex Scan")) {
  // Looks of the design.
  form.SetVisible(false);
  // These setters may call Changed, but Add made each control with no observers, so here they only
  // store the design values.
  Shape1.SetBorderColor(kGrey);
  Shape1.SetBackColor(kLightGrey);
  Shape1.SetBorderWidth(2);
  TxtPages.SetLocked(true);
  TxtPages.SetBordered(true);
  TxtPages.SetBackColor(kWhite);
  for (Control* marker : {&lblDupON, &lblMode, &lblRes300, &lblLetter, &lblSettings}) marker->SetBackColor(kLightRed);
  for (Control* line : {&Line4, &Line2, &Line3}) line->SetBorderColor(kLightGrey);
  // A sorted list makes AddItem insert paper sizes in case-insensitive order instead of at the
  // end.
  cmbPaper.SetSorted(true);
  lblOCR.SetAlignment(TextAlign::Center);
  txtOCR.SetMultiLine(true);
  txtOCR.SetLocked(true);
  txtOCR.SetBackColor(kWhite);
  lblPreview.SetAlignment(TextAlign::Center);
  lblPreview.SetBordered(true);
  lblPreview.SetBold(true);
  lblPreview.SetFontSize(9.75);
  lblPreview.SetBackColor(kPreviewGrey);
  lblStatus.SetBordered(true);
  lblStatus.SetBackColor(kLightGreen);
  Probar.SetBorderColor(kLightGreen);
  Probar.SetForeColor(kYellow);
  Probar.SetBackColor(kPaleYellow);
  lblMessage.SetBordered(true);
  lblMessage.SetBackColor(kYellow);
  // A 1000 interval gives the one-second tick. The timer is left off here, and Form_Load switches
  // it off again at step 5.
  Timer1.SetInterval(1000);
  Timer1.SetEnabled(false);
  // Both options hold the same two-member group, so selecting either clears the other through
  // SetValue; each group includes the option itself, which SetValue skips.
  optEnglish.JoinGroup({&optEnglish, &optFrench});
  optFrench.JoinGroup({&optEnglish, &optFrench});

  // Handlers.
  cmbScanTo.Click = [this] { cmbScanTo_Click(); };
  // Buttons run their handler on each UserClick; most handlers wired here only log until their
  // subsystem is in the build.
  CmdStartJob.Click = [this] { CmdStartJob_Click(); };
  cmdAddPages.Click = [this] { cmdAddPages_Click(); };
  cmdCancelScan.Click = [this] { cmdCancelScan_Click(); };
  cmdCloseJob.Click = [this] { cmdCloseJob_Click(); };
  // Check-box handlers run only when the value changes, whether through SetValue or a person's
  // click.
  chkScanOptions.Click = [this] { chkScanOptions_Click(); };
  chkAutoTrim.Click = [this] { chkAutoTrim_Click(); };
  chkTrimToSize.Click = [this] { chkTrimToSize_Click(); };
  // Combo boxes run their handler from UserChoose, after the chosen entry becomes the text.
  cmbFeeder.Click = [this] { cmbFeeder_Click(); };
  cmbDuplex.Click = [this] { cmbDuplex_Click(); };
  cmbColor.Click = [this] { cmbColor_Click(); };
  cmbResolution.Click = [this] { cmbResolution_Click(); };
  cmbPaper.Click = [this] { cmbPaper_Click(); };
  chkOCR.Click = [this] { chkOCR_Click(); };
  // Option handlers run on every selection, including re-selecting the language already chosen.
  optEnglish.Click = [this] { optEnglish_Click(); };
  optFrench.Click = [this] { optFrench_Click(); };
  // The timer has no event of its own here: its Click is the tick handler, Timer1_Timer.
  Timer1.Click = [this] { Timer1_Timer(); };
  mnuSelScanner.Click = [this] { mnuSelScanner_Click(); };
  mnuPrintEOJ.Click = [this] { mnuPrintEOJ_Click(); };
  mnuRemoteScan.Click = [this] { mnuRemoteScan_Click(); };
  mnuExit.Click = [this] { mnuExit_Click(); };
  mnuAbout.Click = [this] { mnuAbout_Click(); };
  // Form_Unload is stored as the window's shutdown step rather than wired to a control.
  shutdown_ = &frmScanner::Form_Unload;
}

}  // namespace folvex
