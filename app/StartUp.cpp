// Start-up and shutdown of the station.
#include <functional>
#include <utility>
#include "app/DebugLogStart.h"
#include "base/AppTitle.h"
#include "base/Text.h"
#include "base/XdgFolders.h"
#include "diagnostics/ExitStatus.h"
#include "diagnostics/Reported.h"
#include "jobs/InterruptedJobs.h"
#include "jobs/MessageLine.h"
#include "jobs/ScanJob.h"
#include "ocr/ScanWorkFolder.h"
#include "ports/Ports.h"
#include "scanner/ScannerState.h"
#include "settings/PathMap.h"
#include "settings/SpecialFolders.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"
#include "window/frmScanner.h"

namespace folvex {

// Runs one start-up step. A permission-denied error counts as success, so start-up goes on. Any
// other error shows the fatal box with the step number, unloads the window and returns false,
// which makes Form_Load stop.
template <class Body>
bool frmScanner::StartUpStep(int16_t step, Body&& body) {
  try {
    body();
    return true;
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    if (error.number == base::kErrPermissionDenied) return true;
    const std::string line = std::to_string(step);
    diagnostics::ShowFatalErrorBox(
        diagnostics::FatalParagraph::AAtStartUp, "Form_Load",
        line + " - " + std::to_string(error.number) + " - " + error.description + " on Line " + line);
    Unload();
    return false;
  }
}

void frmScanner::Form_Load() {
  // This first phase claims the single instance and starts the log. A second station for the
  // account ends at once, and the remaining steps are skipped when this phase failed or the window
  // is already unloaded.
  const bool started = diagnostics::RunReported("Form_Load", [&](diagnostics::Step& step) {
    step(1);
    diagnostics::SetExitStatus(0);
    if (!Ports().platform->AcquireSingleInstance()) {
      EndAtOnce();
      return;
    }
    step(2);
    DebugLogInitialize();
    step(3);
    diagnostics::LogEntry(15, "<Form_Load>  Start.");
  });
  if (!started || Unloaded()) return;

  FileSystem& fs = *Ports().fs;
  // Steps run in list order, and the numbers only label failures, so both steps labelled 18 report
  // as 18. A step that calls EndAtOnce or Unload ends the loop through the Unloaded check.
  const auto steps = {
      std::pair<int16_t, std::function<void()>>{
          4, [&] { form.SetText("Folvex Scan v" + base::VersionText(Ports().platform->Version())); }},
      {5, [&] { Timer1.SetEnabled(false); }},
      {6, [&] { txtOCR.SetText(""); }},
      {7, [&] { GetSettingsPath(); }},
      {8,
       [&] {
         folders.sTempSettingsPath = GetTempSettingsPath();
         // Every path below is built on the working folder; built on empty text they
         // would name folders at the file-system root.
         if (base::Trim(folders.sTempSettingsPath).empty())
           throw base::StationError(base::kErrPathNotFound, "Path not found");
       }},
      {9,
       [&] {
         folders.sServerPath = settings::ReadServerPathFile(inifiles::ServerPathFileIn(folders.sTempSettingsPath));
       }},
      {10, [&] { folders.sArchivePath = folders.sServerPath + "/FilesToArchive/" + CurrentUser(); }},
      {11, [&] { folders.sTargetPath = folders.sArchivePath; }},
      {12, [&] { folders.sTempPath = folders.sTempSettingsPath + "/ScanTemp"; }},
      {13, [&] { folders.sErrorPath = folders.sTempSettingsPath + "/ScanErrors"; }},
      {14, [&] { folders.sRemoteScanPath = GetRemoteScanPath(); }},
      {15,
       [&] {
         diagnostics::LogEntry(15, "<Form_Load>  sServerPath='" + folders.sServerPath + "'");
         diagnostics::LogEntry(15, "<Form_Load>  sArchivePath \\ sTargetPath ='" + folders.sArchivePath + "'");
         diagnostics::LogEntry(15, "<Form_Load>  sTempPath='" + folders.sTempPath + "'");
         diagnostics::LogEntry(15, "<Form_Load>  sErrorPath='" + folders.sErrorPath + "'");
         diagnostics::LogEntry(15, "<Form_Load>  sRemoteScanPath='" + folders.sRemoteScanPath + "'");
       }},
      {16,
       [&] {
         // Step 10 built the archive path from the server path read from the file, so a remote
         // scan path replacing sServerPath here leaves sArchivePath and sTargetPath on that
         // server. mnuRemoteScan is a menu, so SetValue only records the check mark and does not
         // run mnuRemoteScan_Click.
         if (folders.sRemoteScanPath.empty()) {
           mnuRemoteScan.SetValue(0);
           folders.sSendToUser = "Local Inbox";
         } else if (fs.FolderExists(folders.sRemoteScanPath)) {
           mnuRemoteScan.SetValue(1);
           folders.sServerPath = folders.sRemoteScanPath;
           folders.sSendToUser.clear();
         } else {
           // When the remote folder is missing, sServerPath and sSendToUser stay as they were and
           // only the check mark is cleared.
           Ports().desktop->MsgBox("The currently selected Remote Scan Path cannot be accessed. Please re-select.",
                                   vbOKOnly, "Folder Not Found");
           mnuRemoteScan.SetValue(0);
         }
       }},
      {17,
       [&] {
         // Whatever FileExists reports at the workspace path is deleted before the interrupted-job
         // steps use that path.
         if (fs.FileExists(folders.sTempPath)) fs.DeleteFile(folders.sTempPath);
       }},
      // The pages of a job the last run never closed are kept before the workspace is
      // cleared; clearing removes only what is safe to remove, and an entry it cannot
      // delete is logged and left (new jobs take the next free job folder).
      {18, [&] { RecoverInterruptedJobs(folders.sTempPath, folders.sErrorPath); }},
      {18, [&] { ocr::ClearFinishedJobs(folders.sTempPath, "Form_Load"); }},
      {19,
       [&] {
         const std::string message = folders.sTempSettingsPath + "/MessageSC.txt";
         if (fs.FileExists(message)) fs.DeleteFile(message);
       }},
      {21,
       [&] {
         // The folder is created only when missing, so an existing error folder and its pages are
         // kept.
         if (!fs.FolderExists(folders.sErrorPath)) fs.CreateFolder(folders.sErrorPath);
       }},
      {22, [&] { ChooseOcrMode(); }},
      {23, [&] { GetIniFileSettings(); }},
      {24,
       [&] {
         lblRes.SetVisible(false);
         // Hidden and painted in the form's colour, so the OCR warning blends into the frame until
         // something shows it.
         lblRes.SetBackColor(form.BackColor());
         lblRes.SetText(
             "OCR is turned OFF. The scanner resolution must be set at 200dpi or greater for OCR operation.");
       }},
      {25,
       [&] {
         CmdStartJob.SetEnabled(false);
         cmdAddPages.SetEnabled(false);
         cmdCancelScan.SetEnabled(false);
         cmdCloseJob.SetEnabled(false);
       }},
      {26, [&] { chkScanOptions.SetValue(0); }},
      {27, [&] { chkAutoRotate.SetEnabled(false); }},
      {28,
       [&] {
         lblDupON.SetVisible(false);
         lblSettings.SetVisible(true);
         lblRes300.SetVisible(false);
         lblMode.SetVisible(false);
         lblLetter.SetVisible(false);
       }},
      {29,
       [&] {
         lblStatus.SetAlignment(TextAlign::Center);
         lblStatus.SetText("Please wait...loading scanner driver");
       }},
      {30, [&] { lblMessage.SetText(jobs::kMarkerLegend); }},
      {31,
       [&] {
         jobs::BeginJobNumbering(scanJob);
         TxtPages.SetText("Pages: 0");
       }},
      {32,
       [&] {
         scanner::ExpectNewScanner(scannerState);
         Probar.SetVisible(false);
       }},
      {33, [&] { LoadUserList(); }},
      {34,
       [&] {
         // The window is shown and pending events are handled before the scanner check, so the
         // person sees the window while the scanner system starts.
         form.SetWidth(kNarrowWidth);
         form.SetHeight(kWindowHeight);
         form.SetVisible(true);
         Ports().desktop->DoEvents();
       }},
      {35,
       [&] {
         // Starting the scanner system may take a while, the window repainting meanwhile:
         // busy pointer (the scanner check keeps it on) and no scanner choice yet.
         Ports().desktop->SetMousePointer(MousePointer::Hourglass);
         mnuSelScanner.SetEnabled(false);
         ScannerLibrary* twain = Ports().twain;
         // Only a library that exists and answers exactly 1 counts as available.
         const bool available = twain != nullptr && twain->TWAIN_IsAvailable() == 1;
         mnuSelScanner.SetEnabled(true);
         if (!available) {
           // The log gets the reason first. The pointer is then reset before the message box, and
           // EndAtOnce unloads the window, which stops the step loop.
           diagnostics::ReportFatalStartUpEnd(
               "Form_Load",
               "No scanner system: SANE did not start or is left out (SaneDevices=0), and the scanner "
               "settings '" +
                   base::ScannersIniIn(Ports().platform->HomeFolder()) +
                   "' do not list the virtual scanner (VirtualScanner=1).");
           Ports().desktop->SetMousePointer(MousePointer::Default);
           Ports().desktop->MsgBox(
               "There are no scanners currently installed on this computer. The program will now exit.", vbOKOnly,
               base::kAppTitle);
           EndAtOnce();
         }
       }},
      {36, [&] { IsScanners(); }},
  };
  for (const auto& [number, body] : steps) {
    if (!StartUpStep(number, body) || Unloaded()) return;
  }

  // The end line is logged only when every step ran without unloading the window.
  diagnostics::RunReported("Form_Load", [&](diagnostics::Step& step) {
    step(37);
    diagnostics::LogEntry(15, "</Form_Load>  End.");
  });
}

void frmScanner::Form_Unload() {
  // Every step runs whatever happened to the one before.
  const auto ignoringFailure = [](auto&& body) {
    try {
      body();
    } catch (...) {
      // the window is closing: a step that fails has nothing left to tell or undo
    }
  };
  ignoringFailure([&] {
    // Skipped when the working folder is empty, so no "/Run.000" at the file-system root is
    // touched.
    const std::string marker = folders.sTempSettingsPath + "/Run.000";
    if (!folders.sTempSettingsPath.empty() && Ports().fs->FileExists(marker)) Ports().fs->DeleteFile(marker);
  });
  ignoringFailure([&] { SaveIniSettings(); });
  // Without a scanner library the three scanner calls are skipped. With one, each call runs even
  // if the one before threw: the source is closed, then the manager is unloaded, then the library
  // is shut down.
  if (ScannerLibrary* twain = Ports().twain) {
    ignoringFailure([&] { twain->TWAIN_CloseSource(); });
    ignoringFailure([&] { twain->TWAIN_UnloadSourceManager(); });
    ignoringFailure([&] { twain->TWAIN_Shutdown(); });
  }
  ignoringFailure([&] { Ports().desktop->SetMousePointer(MousePointer::Default); });
}

void frmScanner::mnuExit_Click() { Unload(); }

}  // namespace folvex
