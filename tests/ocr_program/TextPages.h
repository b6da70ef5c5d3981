#pragma once
// Page files with printed text for the OCR program's tests, drawn with Qt (the tests
// only; the program itself has no Qt): black-and-white pages as Group 4 TIFF, colour
// pages as JPEG-in-TIFF, as the station stores scanned pages.
#include <string>
#include <vector>

namespace folvex::ocr_program::testing {

struct TextPage {
  std::vector<std::string> lines;  // UTF-8
  int dpi = 200;
  bool colour = false;
  // Quarter turns clockwise of the printed sheet as the scanner saw it (2: upside down).
  int quarterTurns = 0;
  double widthInches = 6.0;
  double heightInches = 3.0;
  // How the lines are printed: the font and its size, the first line's left end and
  // baseline, each next line that much lower and further right (0: the usual spacing),
  // and the whole print turned clockwise by skewDegrees about the sheet's middle.
  std::string font = "Liberation Serif";
  int points = 16;
  double leftInches = 0.5;
  double topInches = 0.5;
  double lineStepInches = 0;
  double indentInches = 0;
  double skewDegrees = 0;
  // The scanner's dark backing seen beside and below a smaller sheet.
  double darkLeftInches = 0;
  double darkRightInches = 0;
  double darkBottomInches = 0;
  // Marks beside the lines, drawn as a scanner sees them.
  enum class Marks { kNone, kDustAndShadow, kSignature, kStamp } marks = Marks::kNone;
};

// The sheet the station's "Print Separator Page" prints: "END OF SCAN JOB" three times in
// a diagonal, Arial 14 points, on a Letter sheet (here at 150 dpi).
TextPage StationSeparatorSheet();

// Writes the page as a one-page TIFF file.
void WriteTextPage(const std::string& path, const TextPage& page);

// The words of a text, split at blanks and line breaks, in lower case and without
// punctuation at their ends.
std::vector<std::string> WordsOf(const std::string& text);

// The words of every page of a PDF as pdftotext gives them.
std::vector<std::string> PdfWords(const std::string& pdf);

// The output of a command line run by the shell, and its exit status.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult RunCommand(const std::string& command);
// The text as one word of a shell command line, quoted.
std::string Quoted(const std::string& text);

}  // namespace folvex::ocr_program::testing
