#pragma once
// Helpers for the PDF writer's tests: multi-page TIFF files made with libtiff, their pages
// read back, the pages of a PDF read with qpdf and decoded by poppler, and commands run
// the way a person runs them.
#include <cstdint>
#include <string>
#include <vector>

namespace folvex::test {

// One page of a test TIFF. Its pixels are a pattern that depends on seed.
struct TiffPageSpec {
  int width = 301;
  int height = 217;
  int bits = 1;          // 1, 8 (grey, or palette with palette set) or 24 (RGB)
  int compression = 4;   // a libtiff COMPRESSION_ value
  int photometric = -1;  // -1: MinIsWhite for 1 bit, MinIsBlack for grey, YCbCr for JPEG colour, else RGB
  int fillOrder = 1;
  int rowsPerStrip = 0;  // 0: one strip
  int predictor = 1;
  int jpegTablesMode = 0;  // libtiff's TIFFTAG_JPEGTABLESMODE; 0 keeps the tables in the strip
  bool palette = false;
  float dpi = 300;
  int seed = 1;
};

void WriteTiff(const std::string& path, const std::vector<TiffPageSpec>& pages);
// A page (from 0) as RGBA pixels, top row first, as libtiff decodes it.
std::vector<uint32_t> TiffPagePixels(const std::string& path, int page);
// A page's strips as stored, one after the other, and its JPEG tables (empty when it has
// none).
std::string TiffPageStrip(const std::string& path, int page);
std::string TiffPageJpegTables(const std::string& path, int page);
// Offset and size of a page's first strip in the file.
std::pair<uint64_t, uint64_t> TiffStripPlace(const std::string& path, int page);
// Sets a field of a page (little-endian classic TIFF) to one LONG value in place, as a
// damaged file states it.
void SetPageTag(const std::string& path, int page, uint16_t tag, uint32_t value);
// Points a page's data (one strip, little-endian classic TIFF) past the end of the file,
// as in a file that lost part of its middle.
void DamagePageData(const std::string& path, int page);

// A page of a PDF as the writer made it: its image (the images of its strips taken
// together) and its size.
struct PdfPage {
  std::string filter;  // the image's /Filter, e.g. "/CCITTFaxDecode"
  int width = 0, height = 0;
  double mediaWidth = 0, mediaHeight = 0;
  std::string data;  // the image streams as stored, one after the other
};
std::vector<PdfPage> ReadPdfPages(const std::string& path);
std::string PdfTitle(const std::string& path);
// The image of a page (from 0) decoded by poppler (pdfimages), as RGBA pixels; the
// images of a page's strips joined top to bottom.
std::vector<uint32_t> PdfPagePixels(const std::string& pdf, int page, const std::string& workFolder);
// A JPEG stream decoded by libjpeg, as RGBA pixels.
std::vector<uint32_t> JpegPixels(const std::string& data);

// Runs a shell command line; its exit status (or -1), stdout and stderr.
struct Result {
  int status = -1;
  std::string out, err;
};
Result RunCommand(const std::string& commandLine, const std::string& workFolder);
bool QpdfCheckPasses(const std::string& pdf, const std::string& workFolder);
std::string Quoted(const std::string& text);
std::string ReadBytes(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace folvex::test
