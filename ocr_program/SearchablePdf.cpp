#include "ocr_program/SearchablePdf.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "pdf/PageImages.h"
#include "pdf/PdfBuilder.h"
#include "pdf/PdfError.h"
#include "ocr_program/BlankPages.h"
#include "ocr_program/Deskew.h"
#include "ocr_program/PageRaster.h"
#include "ocr_program/PagesInOrder.h"
#include "ocr_program/Recognisers.h"
#include "ocr_program/SeparatorSheets.h"
#include "ocr_program/TextLayer.h"

namespace folvex::ocr_program {

namespace {

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A page that cannot be read, named by its number and file.
[[noreturn]] void PageUnreadable(int page, const std::string& file, const std::exception& e) {
  throw pdf::PdfError("page " + std::to_string(page) + " (" + NameOf(file) + ") cannot be read: " + e.what());
}

int PagesOf(const std::vector<std::string>& files) {
  int pages = 0;
  for (const std::string& file : files) {
    try {
      pages += pages::CountTiffPages(file, true);
    } catch (const pages::PageError& e) {
      PageUnreadable(pages + 1, file, e);
    }
  }
  return pages;
}

// The documents of a job, each begun with its first page and put in place at the next
// separator sheet or the job's end.
class DocumentsBuilder {
 public:
  DocumentsBuilder(const PdfRequest& request, const DocumentPath& path) : request_(request), path_(path) {}
  ~DocumentsBuilder() {
    if (finished_) return;
    // A job that failed leaves no document of its own behind.
    for (const std::string& built : done_.paths) std::remove(built.c_str());
  }

  void AddPage(const pdf::PdfImage& image, const pdf::PdfPageOverlay& overlay) {
    if (!pdf_) pdf_.emplace(path_(static_cast<int>(done_.paths.size())), request_.title, pdf::PdfBuilder::Start::kNew);
    pdf_->AddPage(image, overlay);
  }
  void SeparatorSheet() {
    ++done_.separatorSheets;
    EndDocument();
  }
  void BlankPage() { ++done_.blankPages; }
  JobDocuments Finish() {
    EndDocument();
    finished_ = true;
    return done_;
  }

 private:
  void EndDocument() {
    if (!pdf_) return;
    pdf_->Commit();
    done_.paths.push_back(pdf_->path());
    done_.pages.push_back(pdf_->PagesAdded());
    pdf_.reset();
  }

  const PdfRequest& request_;
  const DocumentPath& path_;
  std::optional<pdf::PdfBuilder> pdf_;
  JobDocuments done_;
  bool finished_ = false;
};

// The page's text layer and how it is shown: upright by the page's rotation and, when
// AutoRotate asks for it, straight (the image turned by the skew the words were read
// at); else as scanned, with the words turned back onto the image.
pdf::PdfPageOverlay OverlayOf(const PageText& text, const pdf::PdfImage& image, double skew, bool autoRotate) {
  StoredPage stored{image.width, image.height, image.xDpi, image.yDpi};
  pdf::PdfPageOverlay overlay{UprightRotation(text.quarterTurns), ""};
  if (autoRotate)
    overlay.imageTurn = skew;
  else
    stored.skew = skew;
  overlay.content = TextLayerContent(text, stored);
  return overlay;
}

}  // namespace

int JobDocuments::Pages() const {
  int total = 0;
  for (const int n : pages) total += n;
  return total;
}

JobDocuments WriteSearchablePdf(const PdfRequest& request, Recognisers& recognisers, const DocumentPath& path,
                                const PageProgress& progress) {
  // Every page file is checked to be whole before the first page takes recognition time.
  const int total = PagesOf(request.pageFiles);
  DocumentsBuilder documents(request, path);
  size_t nextFile = 0;
  std::optional<pages::TiffHandle> tiff;
  int page = 0;
  // Pages are read in order, one at a time; each is recognised on a worker's own engine.
  const auto next = [&]() -> std::optional<PageWork> {
    if (!tiff || !pdf::WithPdfErrors([&] { return tiff->Next(); })) {
      if (nextFile == request.pageFiles.size()) return std::nullopt;
      tiff.emplace(pdf::WithPdfErrors([&] { return pages::TiffHandle::ReadFile(request.pageFiles[nextFile++]); }));
    }
    ++page;
    const std::string& file = request.pageFiles[nextFile - 1];
    if (progress) progress(page, total);
    auto image = std::make_shared<pdf::PdfImage>();
    auto raster = std::make_shared<PixPtr>();
    try {
      const uint64_t directory = tiff->CurrentOffset();
      *image = pdf::WithPdfErrors([&] { return pdf::ReadTiffPageImage(*tiff); });
      // The image reader leaves the page's decoder where it stopped: the page is read
      // again from its directory for the recogniser.
      tiff->GoTo(directory);
      *raster = ReadPageRaster(*tiff);
    } catch (const pages::PageError& e) {
      PageUnreadable(page, file, e);
    } catch (const pdf::PdfError& e) {
      PageUnreadable(page, file, e);
    }
    return [&, image, raster](int worker) -> PageFinish {
      if (const std::optional<PixelBox> box = TrimBox(request.trimming, raster->get())) TrimPage(*box, *image, *raster);
      const double skew = SkewDegrees(raster->get());
      if (skew != 0) *raster = Straightened(raster->get(), skew);
      Recogniser& recogniser = recognisers.at(worker);
      PageText text = SeparatorReading(recogniser, raster->get(), recogniser.Read(raster->get(), request.autoRotate));
      if (IsSeparatorSheet(text)) return [&] { documents.SeparatorSheet(); };
      if (request.removeBlankPages && IsBlankPage(raster->get(), text)) return [&] { documents.BlankPage(); };
      raster->reset();
      auto overlay = std::make_shared<pdf::PdfPageOverlay>(OverlayOf(text, *image, skew, request.autoRotate));
      return [&, image, overlay] { documents.AddPage(*image, *overlay); };
    };
  };
  // No more workers than pages, so a short job loads no engine it does not use. Pages
  // finished but not yet written wait for the one before them; twice the workers keeps
  // every worker busy behind a slow page.
  const int workers = std::max(1, std::min(recognisers.size(), total));
  WorkOnPagesInOrder(workers, 2 * workers, next);
  return documents.Finish();
}

}  // namespace folvex::ocr_program
