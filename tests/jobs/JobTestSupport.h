#pragma once
// Helpers for the job tests: real multi-page TIFF page files, programs run as the
// shell would run them, and facts read back from PDFs by qpdf and poppler.
#include <string>
#include <vector>

namespace folvex::test {

// Names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// What the program's debug log holds so far.
std::string DebugLogText();

// Lists only the virtual scanner (no SANE device search), chosen as the default source,
// for the test's home.
void UseVirtualScannerOnly(const std::string& home);

// A multi-page black-and-white CCITT G4 TIFF at 200 dpi; page k (from 1) shows k
// black bars, so that pages of different jobs differ.
void WriteG4Tiff(const std::string& path, int pages);
// One single-page G4 TIFF per page: folder/image-1.tif ... image-<pages>.tif.
void WriteG4PageFiles(const std::string& folder, int pages);
int TiffPageCount(const std::string& path);

// Runs a program (looked up in PATH) with its arguments; its exit status, or -1 when
// it could not run or did not exit. Standard output goes to output when given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// Pages of a PDF as qpdf counts them; -1 when qpdf cannot read it.
int PdfPageCount(const std::string& path);
// The document title as pdfinfo shows it.
std::string PdfTitle(const std::string& path);
// True when "qpdf --check" finds no error and no warning.
bool PdfChecksOut(const std::string& path);

}  // namespace folvex::test
