/*
 * Checks, before a job starts, that the job ticket can carry its outside text. TicketRefusal
 * builds the reason for people, and JobTicketCarries logs that reason, shows it in a box and
 * answers whether the job may start.
 */
#include "ocr/JobTicket.h"

#include "base/Text.h"
#include "diagnostics/ErrorReport.h"
#include "ocr/OcrMode.h"
#include "ports/Ports.h"
#include "settings/StationFolders.h"
#include "settings/TextFiles.h"

namespace folvex::ocr {

namespace {

// Any of the three characters counts: ";" splits a field, and "\r" or "\n" ends the ticket's one
// line.
bool SplitsTicketFields(const std::string& value) { return value.find_first_of(";\r\n") != std::string::npos; }

}  // namespace

std::string TicketRefusal(const frmScanner& form, const std::string& title) {
  if (!ocr::TextRecognitionOn(form)) return "";
  // The name "Local Inbox", in any letter case, is not checked itself; the signed-in user's name
  // is checked in its place.
  const std::string user =
      base::EqualsIgnoreCase(form.folders.sSendToUser, "Local Inbox") ? CurrentUser() : form.folders.sSendToUser;
  const std::string reason =
      " holds \";\" or a line break, which separate the fields of the job ticket for the OCR program, so the "
      "job cannot be handed to it.";
  if (SplitsTicketFields(user))
    return "The name of the user folder \"" + user + "\"" + reason +
           " Please ask your System Administrator to rename the folder, or turn Text Recognition off for this job.";
  // The title is checked only while chkRequestName is ticked, because only then is it added to the
  // ticket as its last field.
  if (form.chkRequestName.Value() == 1 && SplitsTicketFields(title))
    return "The document title \"" + title + "\"" + reason + " Please start the job again with a title without them.";
  return "";
}

bool JobTicketCarries(frmScanner& form, const std::string& title) {
  const std::string refusal = TicketRefusal(form, title);
  if (refusal.empty()) return true;
  diagnostics::LogEntry(1, "<CmdStartJob_Click>  Job not started.  " + refusal);
  Ports().desktop->MsgBox(refusal, vbOKOnly, "Job Not Started");
  return false;
}

}  // namespace folvex::ocr
