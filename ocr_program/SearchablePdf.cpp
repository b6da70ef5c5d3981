#include "ocr_program/SearchablePdf.h"

#include "jobs/pdf/PageImages.h"
#include "jobs/pdf/PdfBuilder.h"
#include "jobs/pdf/PdfError.h"
#include "ocr_program/PageRaster.h"
#include "ocr_program/Recogniser.h"
#include "ocr_program/TextLayer.h"

namespace folvex::ocr_program {

namespace {

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A page that cannot be read, named by its number and file.
[[noreturn]] void PageUnreadable(int page, const std::string& file, const std::exception& e) {
  throw PdfError("page " + std::to_string(page) + " (" + NameOf(file) + ") cannot be read: " + e.what());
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

}  // namespace

int WriteSearchablePdf(const PdfRequest& request, Recogniser& recogniser, const std::string& path,
                       const PageProgress& progress) {
  // Every page file is checked to be whole before the first page takes recognition time.
  const int total = PagesOf(request.pageFiles);
  PdfBuilder pdf(path, request.title, PdfBuilder::Start::kNew);
  int page = 0;
  for (const std::string& file : request.pageFiles) {
    pages::TiffHandle tiff = WithPdfErrors([&] { return pages::TiffHandle::ReadFile(file); });
    do {
      ++page;
      if (progress) progress(page, total);
      PdfImage image;
      PixPtr raster;
      try {
        const uint64_t directory = tiff.CurrentOffset();
        image = WithPdfErrors([&] { return ReadTiffPageImage(tiff); });
        // The image reader leaves the page's decoder where it stopped: the page is read
        // again from its directory for the recogniser.
        tiff.GoTo(directory);
        raster = ReadPageRaster(tiff);
      } catch (const pages::PageError& e) {
        PageUnreadable(page, file, e);
      } catch (const PdfError& e) {
        PageUnreadable(page, file, e);
      }
      const PageText text = recogniser.Read(raster.get(), request.autoRotate);
      raster.reset();
      const StoredPage stored{image.width, image.height, image.xDpi, image.yDpi};
      pdf.AddPage(image, PdfPageOverlay{UprightRotation(text.quarterTurns), TextLayerContent(text, stored)});
    } while (WithPdfErrors([&] { return tiff.Next(); }));
  }
  pdf.Commit();
  return pdf.PagesAdded();
}

}  // namespace folvex::ocr_program
