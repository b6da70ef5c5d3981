#pragma once
// The fields that the window's handlers share for the whole run.
#include <cstdint>
#include <string>

#include "window/JobName.h"

namespace folvex {

namespace jobs {
// The road a job's pages take (jobs/JobRoute.h): fixed when the job starts; None while
// no job has fixed one.
enum class Route { None, Off, Local, Remote };
}  // namespace jobs

namespace ocr {
// The OCR mode (ocr/OcrMode.h): chosen once at start-up; Unchosen until then.
enum class OcrMode { Unchosen, Off, Local, Remote };
}  // namespace ocr

struct WindowState {
  std::string sServerPath;        // document server root (or the remote scan root)
  std::string sArchivePath;       // server root, "/FilesToArchive/", user name
  std::string sTargetPath;        // folder that receives the finished document
  std::string sSendToUser;        // chosen "Scan To" user; "Local Inbox" in local mode
  std::string sRemoteScanPath;    // remote scan root; empty when remote scanning is off
  std::string sTempSettingsPath;  // the station's working folder
  std::string sTempPath;          // working folder + "/ScanTemp"
  std::string sErrorPath;         // working folder + "/ScanErrors"
  std::string sWatchPath;         // remote OCR watch folder
  ocr::OcrMode sOCRMode = ocr::OcrMode::Unchosen;
  std::string sOCRLanguage;  // "English" or "French"
  int32_t nPagesInQueue = 0;
  int32_t nJobNumber = 0;
  int32_t nScanPageCount = 0;
  jobs::JobName sJobName;                    // the open job's document name, made at its start
  jobs::Route jobRoute = jobs::Route::None;  // the open job's route, fixed at its start
  bool bCancelRequested = false;
  bool bCancelAfterRun = false;  // "Cancel Scan" pressed during a run: asked once the run is over
  bool bAddPages = false;
  bool bFirstCaps = false;
  bool bHasControllableUI = false;
  bool bScanWithOptions = false;
  std::string sFileFormat;  // "TIF", "BMP" or "JPG"
  int32_t nTimerTicks = 0;
  std::string sIniFilePath;
  // Saved scanner preferences as read from Settings.ini.
  std::string iniFeeder;
  std::string iniDuplex;
  std::string iniColor;
  std::string iniResolution;
  std::string iniPaperSize;
};

}  // namespace folvex
