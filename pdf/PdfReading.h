#pragma once
// What qpdf reads from existing PDF files: the page count, and what an incremental update
// that adds pages to the file must know of it.
#include <cstdint>
#include <string>

#include "pdf/PdfArchive.h"

namespace folvex::pdf {

// Pages of the PDF file, read by qpdf without repairing anything. Strict also refuses a
// file that qpdf reads only with warnings. Throws PdfError when the file is not such a PDF.
int CountPdfPages(const std::string& path, bool strict);

// An existing PDF as the base of an update that adds pages after its own.
struct PdfUpdateBase {
  uint64_t lastXref = 0;  // offset of the newest cross-reference section
  int size = 0;           // the trailer's /Size: the first free object number
  int pageCount = 0;
  int catalogId = 0, catalogGen = 0;
  int pagesId = 0, pagesGen = 0;  // the root of the page tree
  // Dictionaries as PDF text, each without the keys the update replaces and without the
  // closing ">>": the catalog without /Pages and /Metadata, the page-tree root without
  // /Parent, the document information without the entries of PdfDocumentFacts.
  std::string catalogOpen, pagesOpen, infoOpen;
  bool hasOutputIntents = false;  // the catalog has its /OutputIntents already
  // The document information's entries that the update's XMP metadata repeats.
  PdfDocumentFacts facts;
  std::string firstId;  // the first string of the trailer's /ID as PDF text, or empty
};

// Reads the base for an update of the PDF file; throws PdfError when qpdf cannot read it,
// or it is encrypted (pages added in the clear would not belong to it).
PdfUpdateBase ReadUpdateBase(const std::string& path);

}  // namespace folvex::pdf
