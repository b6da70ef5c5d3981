/*
 * Writes test TIFFs whose pixels follow from a page spec and its seed, reads them back through
 * libtiff as decoded RGBA, raw strip bytes, JPEG tables or a strip's place, and patches a
 * directory entry in place to make a damaged page. Written PDFs are read through qpdf, through
 * pdfimages for decoded pixels and through libjpeg for DCT streams, so a PDF page can be compared
 * with its TIFF page. Both pixel readers pack a pixel as red in the low byte, then green, blue and
 * alpha, so their vectors compare equal. Shell tools run through RunCommand, which catches their
 * output in files in the given work folder.
 */
#include "tests/pdf/PdfTestSupport.h"

#include <sys/wait.h>
#include <tiffio.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace folvex::test {

namespace {

// The (x / 9) * (y / 7) term keeps the pattern from being linear in x and y; the seed shifts every
// sample, e.g. x = 0, y = 0, channel 0 gives 17 for seed 1 and 34 for seed 2.
uint8_t Sample(const TiffPageSpec& spec, int x, int y, int channel) {
  return static_cast<uint8_t>((x * (3 + channel) + y * (5 + 2 * channel) + spec.seed * 17 + (x / 9) * (y / 7)) & 0xFF);
}

// One-bit rows are packed first pixel in the high bit, a byte per 8 pixels rounded up (64 wide
// gives 8 bytes, 65 gives 9), with a pixel set where the pattern modulo 11 is below 4; other
// depths interleave 3 samples for 24 bits, else 1.
std::vector<uint8_t> Row(const TiffPageSpec& spec, int y) {
  if (spec.bits == 1) {
    std::vector<uint8_t> row((spec.width + 7) / 8, 0);
    for (int x = 0; x < spec.width; ++x)
      if ((x * 7 + y * 13 + spec.seed * 5 + (x / 23) * (y / 19)) % 11 < 4) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    return row;
  }
  const int channels = spec.bits == 24 ? 3 : 1;
  std::vector<uint8_t> row(size_t(spec.width) * channels);
  for (int x = 0; x < spec.width; ++x)
    for (int c = 0; c < channels; ++c) row[size_t(x) * channels + c] = Sample(spec, x, y, c);
  return row;
}

// An explicit photometric wins, a negative value meaning none was given; then palette,
// white-is-zero for 1 bit, black-is-zero for 8 bits, and YCbCr only for 24-bit JPEG.
int Photometric(const TiffPageSpec& spec) {
  if (spec.photometric >= 0) return spec.photometric;
  if (spec.palette) return PHOTOMETRIC_PALETTE;
  if (spec.bits == 1) return PHOTOMETRIC_MINISWHITE;
  if (spec.bits == 8) return PHOTOMETRIC_MINISBLACK;
  return spec.compression == COMPRESSION_JPEG ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB;
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("test TIFF: " + what);
}

// Throws when the file or the page cannot be opened; on success the caller must close the handle.
TIFF* OpenPage(const std::string& path, int page) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  Check(tif && TIFFSetDirectory(tif, static_cast<tdir_t>(page)), "cannot read page of " + path);
  return tif;
}

}  // namespace

// Each spec becomes one directory, written row by row; a rowsPerStrip of 0 puts the whole page in
// one strip.
void WriteTiff(const std::string& path, const std::vector<TiffPageSpec>& pages) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  Check(tif != nullptr, "cannot create " + path);
  for (const TiffPageSpec& spec : pages) {
    const int photometric = Photometric(spec);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(spec.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(spec.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bits == 1 ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.bits == 24 ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_FILLORDER, spec.fillOrder);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(spec.rowsPerStrip ? spec.rowsPerStrip : spec.height));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, spec.dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, spec.dpi);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (spec.predictor != 1) TIFFSetField(tif, TIFFTAG_PREDICTOR, spec.predictor);
    if (spec.compression == COMPRESSION_JPEG) {
      TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
      TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, spec.jpegTablesMode);
      // Rows are handed over as RGB and libtiff converts them to YCbCr for the JPEG codec.
      if (photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (spec.palette) {
      std::vector<uint16_t> red(256), green(256), blue(256);
      for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 stretches 0..255 to the 16-bit range, 255 giving 65535.
        red[i] = uint16_t(i * 257);
        green[i] = uint16_t((255 - i) * 257);
        blue[i] = uint16_t(((i * 7) & 0xFF) * 257);
      }
      TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    for (int y = 0; y < spec.height; ++y) {
      std::vector<uint8_t> row = Row(spec, y);
      Check(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0, "cannot write a row");
    }
    Check(TIFFWriteDirectory(tif) != 0, "cannot write a page");
  }
  TIFFClose(tif);
}

std::vector<uint32_t> TiffPagePixels(const std::string& path, int page) {
  TIFF* tif = OpenPage(path, page);
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  std::vector<uint32_t> pixels(size_t(width) * height);
  // Decodes with stop-on-error set, so a damaged strip makes the call fail instead of leaving part
  // of the page blank.
  const int ok = TIFFReadRGBAImageOriented(tif, width, height, pixels.data(), ORIENTATION_TOPLEFT, 1);
  TIFFClose(tif);
  Check(ok != 0, "cannot decode a page of " + path);
  return pixels;
}

// The stored compressed bytes of all strips, joined in strip order, to compare with an image
// stream written without decoding.
std::string TiffPageStrip(const std::string& path, int page) {
  TIFF* tif = OpenPage(path, page);
  std::string data;
  for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip) {
    std::string bytes(size_t(TIFFRawStripSize(tif, strip)), '\0');
    TIFFReadRawStrip(tif, strip, bytes.data(), tmsize_t(bytes.size()));
    data += bytes;
  }
  TIFFClose(tif);
  return data;
}

// Empty when the page has no JPEGTables tag.
std::string TiffPageJpegTables(const std::string& path, int page) {
  TIFF* tif = OpenPage(path, page);
  uint32_t size = 0;
  const char* tables = nullptr;
  std::string result;
  if (TIFFGetField(tif, TIFFTAG_JPEGTABLES, &size, &tables)) result.assign(tables, size);
  TIFFClose(tif);
  return result;
}

// Offset and byte count of the first strip only.
std::pair<uint64_t, uint64_t> TiffStripPlace(const std::string& path, int page) {
  TIFF* tif = OpenPage(path, page);
  const std::pair<uint64_t, uint64_t> place{TIFFGetStrileOffset(tif, 0), TIFFGetStrileByteCount(tif, 0)};
  TIFFClose(tif);
  return place;
}

// Overwrites a classic TIFF directory entry: after the 2-byte entry count each entry takes 12
// bytes (tag, type, count, value), so entry 3 starts at directory + 38; the entry becomes one LONG
// holding the value. Throws when the page has no such tag.
void SetPageTag(const std::string& path, int page, uint16_t tag, uint32_t value) {
  TIFF* tif = OpenPage(path, page);
  const uint64_t directory = TIFFCurrentDirOffset(tif);
  TIFFClose(tif);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(static_cast<std::streamoff>(directory));
  uint16_t entries = 0;
  file.read(reinterpret_cast<char*>(&entries), 2);
  for (uint16_t i = 0; i < entries; ++i) {
    const std::streamoff entry = static_cast<std::streamoff>(directory + 2 + 12 * i);
    uint16_t found = 0;
    file.seekg(entry);
    file.read(reinterpret_cast<char*>(&found), 2);
    if (found == tag) {
      const uint16_t kLong = 4;
      const uint32_t one = 1;
      file.seekp(entry + 2);
      file.write(reinterpret_cast<const char*>(&kLong), 2);
      file.write(reinterpret_cast<const char*>(&one), 4);
      file.write(reinterpret_cast<const char*>(&value), 4);
      return;
    }
  }
  Check(false, "no tag " + std::to_string(tag) + " in " + path);
}

// Points the page's strip offset 4096 bytes past the end of the file, so the directory still reads
// but its data cannot.
void DamagePageData(const std::string& path, int page) {
  SetPageTag(path, page, TIFFTAG_STRIPOFFSETS, static_cast<uint32_t>(std::filesystem::file_size(path) + 4096));
}

// For each page, the heights of its images are summed and their raw bytes joined, while filter and
// width come from the last image; the media box's upper corner is taken as the page size.
std::vector<PdfPage> ReadPdfPages(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<PdfPage> pages;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle object = page.getObjectHandle();
    QPDFObjectHandle xobjects = object.getKey("/Resources").getKey("/XObject");
    // The images in the order of their names' numbers: /I, or /I0, /I1, ... /I10.
    const std::set<std::string> keys = xobjects.getKeys();
    std::vector<std::string> names(keys.begin(), keys.end());
    // Shorter names first, so /I2 sorts before /I10, which plain string order would reverse.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QPDFObjectHandle media = object.getKey("/MediaBox");
    PdfPage facts;
    for (const std::string& name : names) {
      QPDFObjectHandle image = xobjects.getKey(name);
      facts.filter = image.getDict().getKey("/Filter").unparse();
      facts.width = image.getDict().getKey("/Width").getIntValueAsInt();
      facts.height += image.getDict().getKey("/Height").getIntValueAsInt();
      std::shared_ptr<Buffer> raw = image.getRawStreamData();
      facts.data.append(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
    }
    facts.mediaWidth = media.getArrayItem(2).getNumericValue();
    facts.mediaHeight = media.getArrayItem(3).getNumericValue();
    pages.push_back(facts);
  }
  return pages;
}

// Empty when /Info has no string title.
std::string PdfTitle(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  QPDFObjectHandle title = pdf.getTrailer().getKey("/Info").getKey("/Title");
  return title.isString() ? title.getUTF8Value() : "";
}

// pdfimages writes the page's images as root-000.tif, root-001.tif and so on; reading stops at the
// first missing number.
std::vector<uint32_t> PdfPagePixels(const std::string& pdf, int page, const std::string& workFolder) {
  const std::string root = workFolder + "/decoded";
  const std::string number = std::to_string(page + 1);
  const Result run =
      RunCommand("pdfimages -tiff -f " + number + " -l " + number + " " + Quoted(pdf) + " " + Quoted(root), workFolder);
  Check(run.status == 0, "pdfimages failed: " + run.err);
  // A page drawn from several images, one under the other, gives them in that order.
  std::vector<uint32_t> pixels;
  for (int i = 0;; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "-%03d.tif", i);
    if (!std::filesystem::exists(root + name)) break;
    const std::vector<uint32_t> band = TiffPagePixels(root + name, 0);
    pixels.insert(pixels.end(), band.begin(), band.end());
    // Each file is removed once read, so a later call for another page finds none left over.
    std::filesystem::remove(root + name);
  }
  return pixels;
}

std::vector<uint32_t> JpegPixels(const std::string& data) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jpeg_read_header(&info, TRUE);
  // Three-component data is asked for as RGB; one-component grey is copied into all three channels
  // below.
  if (info.num_components == 3) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> row(size_t(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (uint32_t x = 0; x < info.output_width; ++x) {
      const uint8_t* p = row.data() + size_t(x) * info.output_components;
      const uint32_t r = p[0], g = info.output_components == 3 ? p[1] : p[0],
                     b = info.output_components == 3 ? p[2] : p[0];
      // The same packing as libtiff's RGBA reader, with alpha fully opaque.
      pixels.push_back(r | g << 8 | b << 16 | 0xFFu << 24);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

Result RunCommand(const std::string& commandLine, const std::string& workFolder) {
  const std::string out = workFolder + "/run.out", err = workFolder + "/run.err";
  const int status = std::system((commandLine + " >" + Quoted(out) + " 2>" + Quoted(err)).c_str());
  Result result;
  // A command killed by a signal, rather than exiting, gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

bool QpdfCheckPasses(const std::string& pdf, const std::string& workFolder) {
  const Result run = RunCommand("qpdf --check " + Quoted(pdf), workFolder);
  // Both a zero exit and qpdf's all-clear line are required.
  return run.status == 0 && run.out.find("No syntax or stream encoding errors") != std::string::npos;
}

// Wraps text in single quotes for the shell; an inner quote closes the quoting, adds an escaped
// quote and reopens it, so Ana's becomes 'Ana'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sorted so that a folder's contents compare the same whatever order the directory lists them in.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace folvex::test
