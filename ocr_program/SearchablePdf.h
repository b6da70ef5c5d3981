#pragma once
// The searchable PDF of a job: every page image goes in as stored (Group 4 and JPEG data
// byte for byte, as the station's own writer does), with the invisible text layer of the
// words Tesseract read on it; a page found lying on its side or upside down is shown
// upright by the page's rotation, its image data untouched. Separator sheets cut the job
// into documents and are in none of them; blank pages are left out when asked. A page
// scanned askew is recognised straightened and, with AutoRotate, shown straight.
#include <functional>
#include <string>
#include <vector>

#include "ocr_program/PageTrim.h"

namespace folvex::ocr_program {

class Recogniser;
class Recognisers;

struct PdfRequest {
  std::vector<std::string> pageFiles;  // TIFF files; every page of each, in order
  std::string title;                   // the document's title; empty for none
  bool autoRotate = false;
  Trimming trimming = Trimming::kNone;
  bool removeBlankPages = false;
};

// Called before each page is read: the page's number from 1 and the pages known so far.
// The pages are read one at a time, in order, on the threads that recognise them.
using PageProgress = std::function<void(int page, int pagesKnown)>;
// Where document n (from 0) of a job is built.
using DocumentPath = std::function<std::string(int document)>;

// What a job became: its documents in order (each a run of pages between separator
// sheets; a run without pages makes none) and what was left out.
struct JobDocuments {
  std::vector<std::string> paths;
  std::vector<int> pages;  // of each document
  int separatorSheets = 0;
  int blankPages = 0;  // left out
  int Pages() const;
};

// Builds each document (put in place whole, or not at all), its pages recognised side by
// side on the engines, one thread each, and written in page order. Throws PdfError or
// pages::PageError for a page that cannot be read, RecognitionError when the recogniser
// fails; the documents already built are removed then.
JobDocuments WriteSearchablePdf(const PdfRequest& request, Recognisers& recognisers, const DocumentPath& path,
                                const PageProgress& progress = {});

}  // namespace folvex::ocr_program
