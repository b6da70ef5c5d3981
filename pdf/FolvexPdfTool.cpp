// folvex-pdf [--title TEXT] IN.tif OUT.pdf: builds the PDF of a multi-page TIFF with the
// station's PDF writer. Exit 0 when OUT.pdf holds every page; otherwise one line on
// stderr, exit 1 (2 for a wrong command line), and OUT.pdf as it was before.
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "pdf/DecodeCheckPipeline.h"
#include "pdf/PageImages.h"
#include "pdf/PdfBuilder.h"
#include "pdf/PdfError.h"
#include "pages/TiffHandle.h"

namespace folvex::pdf {
namespace {

constexpr const char* kUsage = "usage: folvex-pdf [--title TEXT] IN.tif OUT.pdf";

void BuildPdf(const std::string& in, const std::string& out, const std::string& title) {
  struct stat st {};
  if (::stat(in.c_str(), &st) != 0) ThrowSystemError("cannot read", in, errno);
  if (!S_ISREG(st.st_mode) || !pages::LooksLikeTiff(in)) throw PdfError(in + " is not a TIFF file");
  const int pageCount = pages::CountTiffPages(in, true);

  pages::TiffHandle tiff = pages::TiffHandle::ReadFile(in);
  PdfBuilder pdf(out, title, PdfBuilder::Start::kNew);
  // The pages' decode checks run beside the writing, a worker on each processor; the PDF
  // is put in place only once every page has passed.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  DecodeCheckPipeline checks(in, cores);
  const auto failed = [&](int page, const std::string& reason) {
    return PdfError("page " + std::to_string(page) + " of " + std::to_string(pageCount) + ": " + reason);
  };
  for (int page = 1; page <= pageCount; ++page) {
    try {
      if (page > 1 && !WithPdfErrors([&] { return tiff.Next(); })) throw PdfError("the page is missing");
      bool checkLeft = false;
      pdf.AddPage(ReadTiffPageImage(tiff, DecodeCheck::kByCaller, &checkLeft));
      if (checkLeft && !checks.Check(page - 1)) break;
    } catch (const PdfError& e) {
      throw failed(page, e.what());
    }
  }
  if (!checks.Finish()) throw failed(checks.FailedPage() + 1, checks.Failure());
  // Commit reads the written file back with qpdf and puts it in place only when it holds
  // every page added.
  if (pdf.PagesAdded() != pageCount) throw PdfError("only " + std::to_string(pdf.PagesAdded()) + " pages written");
  pdf.Commit();
}

}  // namespace
}  // namespace folvex::pdf

int main(int argc, char** argv) {
  std::string title;
  int at = 1;
  if (at + 1 < argc && std::strcmp(argv[at], "--title") == 0) {
    title = argv[at + 1];
    at += 2;
  }
  if (argc - at != 2) {
    std::cerr << folvex::pdf::kUsage << "\n";
    return 2;
  }
  // A file-size limit must fail the write, not kill the tool before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  // Each page's data (a few hundred kilobytes) is allocated and freed again page after
  // page. By default the C library hands such blocks back to the kernel on every free,
  // and every page then pays for fresh, zeroed memory: that doubled the time of a colour
  // file. Freed memory is kept for the next page instead; it never exceeds what the
  // largest page needed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  try {
    folvex::pdf::BuildPdf(argv[at], argv[at + 1], title);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "folvex-pdf: " << e.what() << "\n";
    return 1;
  }
}
