#pragma once
// The system's default printer as the station uses it: positions in inches from the
// top-left corner of the printable area, one font, text placed by its top-left corner,
// and the end of the document, which sends the page to the printer.
//
// Every operation throws StationError: kErrPrinter (482) when no default printer is set
// up, kErrComponent with the printing layer's own text for any other failure.
#include <string>

namespace folvex {

class Printer {
 public:
  virtual ~Printer() = default;

  virtual void SetFontSize(double points) = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual void PrintText(double leftInches, double topInches, const std::string& text) = 0;
  // Ends the document: its page goes to the printer.
  virtual void EndDoc() = 0;
  // Discards a document that was begun but not ended; nothing reaches the printer.
  virtual void KillDoc() = 0;
};

}  // namespace folvex
