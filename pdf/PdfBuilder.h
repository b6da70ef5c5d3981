#pragma once
// A PDF/A-2b document (PdfArchive.h) built page by page, streaming: each page's image goes to the file when it is
// added and is not kept, so memory does not grow with the pages; pages already written
// are never rewritten.
//
// The document is written under a temporary name beside its path (".<name>.<random>",
// not ending in ".pdf") and only Commit puts it in place (rename), after checking with
// qpdf that it reads back with all its pages: a reader of the folder sees the old file or
// the whole new one, never a part. Commit does not flush the file to disk: the PDF is
// built in the work folder, and whoever delivers it from there flushes the delivered copy. Adding pages to an existing
// PDF starts from a copy of it and writes the new pages as an incremental update (new objects, a new page-tree root
// over the old one and the new pages, a cross-reference section pointing back at the old one): the old file's bytes
// stay as they are.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pdf/PdfArchive.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfOutput.h"
#include "pdf/PdfReading.h"

namespace folvex::pdf {

// What a page may carry beside its image: the rotation a viewer shows it with (a
// multiple of 90 degrees, clockwise) and content drawn over the image, such as an
// invisible text layer, in the page's own space (points, origin at the lower left of
// the image as stored). Text in it uses the font resource /F, the embedded glyphless
// font of pdf/GlyphlessFont.h: two-byte codes that are the characters' Unicode code
// points, every glyph 500 units wide and drawing nothing.
struct PdfPageOverlay {
  int rotate = 0;
  std::string content;
  // The image drawn turned clockwise by this many degrees about the page's middle (a
  // page scanned askew shown straight, its image data untouched).
  double imageTurn = 0;
};

// The "cm" operator that turns what follows clockwise by degrees about the middle of a
// page of width x height points.
std::string TurnAboutMiddle(double degrees, double width, double height);

// Where a document's creation date and file identifier come from: the system's clock
// (the date is written in local time) and random bytes, unless the caller gives its own
// (a test that pins a PDF's bytes).
struct PdfStamps {
  std::function<std::time_t()> clock;
  std::function<std::string()> documentId;  // 32 hexadecimal digits
};
PdfStamps SystemStamps();

class PdfBuilder {
 public:
  enum class Start { kNew, kAddToExisting };

  // kAddToExisting on a path where no file is starts a new document too. The title goes
  // into the document information (with an update, replacing the old one; an empty title
  // keeps it). Throws PdfError when the file cannot be started.
  PdfBuilder(const std::string& path, const std::string& title, Start start, PdfStamps stamps = SystemStamps());
  // Without a Commit the temporary file is removed and the path left as it was.
  ~PdfBuilder();
  PdfBuilder(const PdfBuilder&) = delete;
  PdfBuilder& operator=(const PdfBuilder&) = delete;

  // Writes the page. After a failure (the file cannot be written) the builder is broken:
  // every later call fails and nothing is put in place.
  void AddPage(const PdfImage& image);
  void AddPage(const PdfImage& image, const PdfPageOverlay& overlay);
  int PagesAdded() const { return static_cast<int>(kids_.size()); }
  const std::string& path() const { return path_; }

  // Finishes the document and puts it in place. A document to which no page was added is
  // not written (the path stays as it was). Throws PdfError, leaving the path as it was.
  void Commit();

 private:
  struct Written {
    int id;
    int generation;
    uint64_t offset;
  };

  void OpenTemporary(mode_t mode);
  void CopyExisting();
  int NewId();
  void BeginObject(int id, int generation = 0);
  void PutObject(int id, const std::string& body, int generation = 0);
  void PutStream(int id, const std::string& keys, const std::string& data);
  int ContentFor(const PdfImage& image);
  int OverlayFont();
  PdfDocumentFacts DocumentFacts() const;
  std::string PutArchiveObjects(const PdfDocumentFacts& facts);
  void WriteCrossReference(const std::string& rootRef, const std::string& infoRef, const std::string& id);
  void Abandon();

  std::string path_;
  std::string title_;
  PdfStamps stamps_;
  std::string temporary_;
  int fd_ = -1;
  std::optional<PdfOutput> out_;
  std::optional<PdfUpdateBase> base_;  // set when adding to an existing PDF
  bool broken_ = false;
  bool committed_ = false;

  int nextId_ = 1;
  int catalogId_ = 0, pagesId_ = 0, infoId_ = 0;
  std::vector<Written> written_;  // objects of this update, for its cross-reference section
  std::vector<int> kids_;
  int contentId_ = 0;  // the last page's content stream, reused by pages drawn the same way
  std::string contentOperators_;
  int fontId_ = 0;  // the overlay font, written with the first page that uses it
};

}  // namespace folvex::pdf
