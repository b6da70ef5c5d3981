// Handlers and start-up stages whose subsystems are not part of this build yet. Each
// says so in the log and does nothing else.
#include "base/window/frmScanner.h"
#include "diagnostics/ErrorReport.h"

namespace folvex {

namespace {
void NotAvailable(const char* name) { LogEntry(15, std::string("<") + name + ">  Not available in this build."); }
}  // namespace

#define FOLVEX_PENDING(name) \
  void frmScanner::name() { NotAvailable(#name); }

FOLVEX_PENDING(Timer1_Timer)
FOLVEX_PENDING(PrepareOcrJob)
FOLVEX_PENDING(UpdateMessage)

#undef FOLVEX_PENDING

void frmScanner::LaunchLocalOcr(bool) { NotAvailable("LaunchLocalOcr"); }
void frmScanner::WriteJobTicket(const std::string&) { NotAvailable("WriteJobTicket"); }

}  // namespace folvex
