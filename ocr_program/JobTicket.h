#pragma once
// The job ticket "Jobfile.dat" the station writes at the start of a job: one line,
// fields separated by ";": AutoRotateON or AutoRotateOFF; the user; English or French;
// AutoTrimON, TrimToSizeON or AutoTrimOFF; FromScan; and, when the station asked for a
// title, the title (possibly empty).
#include <optional>
#include <string>

namespace folvex::ocr_program {

struct JobTicket {
  bool autoRotate = false;
  std::string user;
  std::string language;  // as written: "English", "French"
  std::string trimming;  // as written
  std::string title;     // empty when none was typed
};

struct TicketReading {
  std::optional<JobTicket> ticket;
  std::string problem;  // why there is no ticket, one line
};

// The ticket in text; a ticket with fields missing or values the station never writes
// is refused with the reason.
TicketReading ParseJobTicket(const std::string& text);

}  // namespace folvex::ocr_program
