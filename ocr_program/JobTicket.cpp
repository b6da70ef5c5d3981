#include "ocr_program/JobTicket.h"

#include <vector>

#include "base/Text.h"
#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

namespace {

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t semicolon = text.find(';', start);
    fields.push_back(text.substr(start, semicolon - start));
    if (semicolon == std::string::npos) return fields;
    start = semicolon + 1;
  }
}

TicketReading Refused(const std::string& problem) { return {std::nullopt, "the job ticket " + problem}; }

}  // namespace

TicketReading ParseJobTicket(const std::string& text) {
  // A ticket written by hand may end with a line break; the station writes none.
  const std::string line = base::WithoutLineEnds(text);
  if (base::Trim(line).empty()) return Refused("is empty");
  std::vector<std::string> fields = Fields(line);
  if (fields.size() < 5)
    return Refused("has " + std::to_string(fields.size()) +
                   " of its 5 fields (rotation;user;language;trimming;FromScan)");
  JobTicket ticket;
  if (base::EqualsIgnoreCase(fields[0], "AutoRotateON"))
    ticket.autoRotate = true;
  else if (!base::EqualsIgnoreCase(fields[0], "AutoRotateOFF"))
    return Refused("names no rotation (AutoRotateON or AutoRotateOFF) but '" + fields[0] + "'");
  ticket.user = fields[1];
  if (base::Trim(ticket.user).empty()) return Refused("names no user");
  ticket.language = fields[2];
  if (TesseractLanguage(ticket.language).empty())
    return Refused("names the language '" + ticket.language + "' (English or French)");
  ticket.trimming = fields[3];
  if (!base::EqualsIgnoreCase(fields[4], "FromScan")) return Refused("lacks its FromScan field");
  // The title is the rest of the line: the station refuses a title with ";", but a title
  // typed for an older station may hold one.
  if (fields.size() > 5) {
    size_t at = 0;
    for (int k = 0; k < 5; ++k) at = line.find(';', at) + 1;
    ticket.title = line.substr(at);
  }
  return {ticket, ""};
}

}  // namespace folvex::ocr_program
