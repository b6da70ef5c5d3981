// Handlers and start-up stages whose subsystems are not part of this build yet. Each
// says so in the log and does nothing else.
#include "base/window/frmScanner.h"
#include "diagnostics/ErrorReport.h"

namespace folvex {

namespace {
// Writes one log line such as "<Scan>  Not available in this build." and changes nothing else.
void NotAvailable(const char* name) { LogEntry(15, std::string("<") + name + ">  Not available in this build."); }
}  // namespace

// Defines a frmScanner member with no parameters whose body only logs its own name, which the #
// operator turns into text.
#define FOLVEX_PENDING(name) \
  void frmScanner::name() { NotAvailable(#name); }

// Each line defines one handler or start-up stage. Form_Load calls several of them, such as
// GetIniFileSettings and LoadUserList, which therefore only log.
FOLVEX_PENDING(cmbScanTo_Click)
FOLVEX_PENDING(CmdStartJob_Click)
FOLVEX_PENDING(cmdAddPages_Click)
FOLVEX_PENDING(cmdCancelScan_Click)
FOLVEX_PENDING(cmdCloseJob_Click)
FOLVEX_PENDING(chkScanOptions_Click)
FOLVEX_PENDING(chkAutoTrim_Click)
FOLVEX_PENDING(chkTrimToSize_Click)
FOLVEX_PENDING(cmbFeeder_Click)
FOLVEX_PENDING(cmbDuplex_Click)
FOLVEX_PENDING(cmbColor_Click)
FOLVEX_PENDING(cmbResolution_Click)
FOLVEX_PENDING(cmbPaper_Click)
FOLVEX_PENDING(chkOCR_Click)
FOLVEX_PENDING(optEnglish_Click)
FOLVEX_PENDING(optFrench_Click)
FOLVEX_PENDING(mnuSelScanner_Click)
FOLVEX_PENDING(mnuPrintEOJ_Click)
FOLVEX_PENDING(mnuRemoteScan_Click)
FOLVEX_PENDING(ChooseOcrMode)
FOLVEX_PENDING(GetIniFileSettings)
FOLVEX_PENDING(SaveIniSettings)
FOLVEX_PENDING(LoadUserList)
FOLVEX_PENDING(IsScanners)
FOLVEX_PENDING(CheckTwainSource)
FOLVEX_PENDING(GetCaps)
FOLVEX_PENDING(SetPaperSource)
FOLVEX_PENDING(SetDuplex)
FOLVEX_PENDING(SetColor)
FOLVEX_PENDING(SetResolution)
FOLVEX_PENDING(SetPaperSize)
FOLVEX_PENDING(GetFileFormat)
FOLVEX_PENDING(Scan)
FOLVEX_PENDING(OnEndTransfers)
FOLVEX_PENDING(CancelJob)
FOLVEX_PENDING(GetJobName)

#undef FOLVEX_PENDING

void frmScanner::ButtonClick_Resolution(bool) { NotAvailable("ButtonClick_Resolution"); }
// The parameters are unnamed because these bodies ignore them.
void frmScanner::SetResLabel(int32_t, bool) { NotAvailable("SetResLabel"); }
void frmScanner::ProcessPage(const std::string&) { NotAvailable("ProcessPage"); }
void frmScanner::MoveToErrorFolder(int32_t) { NotAvailable("MoveToErrorFolder"); }
// Callers always get false from this body.
bool frmScanner::CheckWatchpath() {
  NotAvailable("CheckWatchpath");
  return false;
}

}  // namespace folvex
