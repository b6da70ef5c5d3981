/*
 * Provides the shared helpers of the scanner tests. It reads back the TIFF files that runs write
 * (header facts, decoded pixels, raw first strip), drives a library through an acquire run, and
 * writes the SANE test backend's configuration. It also captures what a call writes to stderr and
 * backs the ScannerTest and StationScannerTest fixtures. TiffHandle ties each TIFFOpen to a
 * TIFFClose, so every reader closes its file on every return path. StationScannerTest installs its
 * library as the TWAIN port in its constructor, so the ports must exist before StartUp runs
 * Form_Load.
 */
#include "tests/scanner/ScannerTestSupport.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/DebugLogStart.h"
#include "diagnostics/ErrorReport.h"

namespace folvex::test {

namespace {
// Opens the file read-only on construction and closes it on destruction; tif stays null when the
// open fails, and the destructor then does nothing.
struct TiffHandle {
  TIFF* tif;
  explicit TiffHandle(const std::string& path) : tif(TIFFOpen(path.c_str(), "r")) {}
  ~TiffHandle() {
    if (tif) TIFFClose(tif);
  }
};
}  // namespace

// An unopenable file gives all-zero facts. The defaulted reads fill in libtiff's defaults when a
// tag is absent, while width, height, photometric and resolutions stay 0.
TiffFacts ReadTiffFacts(const std::string& path) {
  TiffHandle file(path);
  TiffFacts facts;
  if (!file.tif) return facts;
  TIFF* tif = file.tif;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &facts.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &facts.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &facts.bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &facts.samplesPerPixel);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &facts.compression);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &facts.photometric);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &facts.xDpi);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &facts.yDpi);
  // The strip count covers the current (first) directory only; pages counts every directory in the
  // file.
  facts.strips = TIFFNumberOfStrips(tif);
  facts.pages = TIFFNumberOfDirectories(tif);
  uint32_t tablesSize = 0;
  void* tables = nullptr;
  // Because of the short-circuit, the JPEG tables tag is only asked for on JPEG-compressed files.
  // Other compressions report false, and only the table's size is checked.
  facts.hasJpegTables = facts.compression == COMPRESSION_JPEG &&
                        TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tablesSize, &tables) && tablesSize > 0;
  return facts;
}

// Decodes the whole first page to packed RGBA with the top row first, so pixel (x, y) is at index
// y * width + x. An unopenable file or a failed decode gives an empty vector.
std::vector<uint32_t> ReadTiffPixels(const std::string& path) {
  TiffHandle file(path);
  if (!file.tif) return {};
  uint32_t width = 0, height = 0;
  TIFFGetField(file.tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(file.tif, TIFFTAG_IMAGELENGTH, &height);
  // The size_t cast makes width * height multiply in the wider type rather than in uint32_t.
  std::vector<uint32_t> pixels(size_t(width) * height);
  if (!TIFFReadRGBAImageOriented(file.tif, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0)) return {};
  return pixels;
}

// Returns strip 0 still compressed, exactly as the file stores it. The buffer is sized from the
// strip's stored byte count.
std::string ReadRawStrip(const std::string& path) {
  TiffHandle file(path);
  if (!file.tif) return "";
  std::string data(TIFFRawStripSize(file.tif, 0), '\0');
  const tmsize_t read = TIFFReadRawStrip(file.tif, 0, data.data(), data.size());
  // A failed read, which returns a negative count, leaves an empty string; a short read trims the
  // buffer to the bytes actually read.
  data.resize(read < 0 ? 0 : read);
  return data;
}

// Stops before any setting when the open does not return 1. The results of the hide-UI,
// multi-transfer and stop-on-empty calls are not checked; only resolution and paper size decide
// the result.
bool OpenForQuickRuns(ScannerLibrary& library) {
  if (library.TWAIN_OpenDefaultSource() != 1) return false;
  library.TWAIN_SetHideUI(1);
  library.TWAIN_SetMultiTransfer(1);
  library.TWAIN_SetStopOnEmpty(-1);
  return library.TWAIN_SetResolution(100) == 1 && library.TWAIN_SetPaperSize(TWSS_A6) == 1;
}

// Pages are numbered from 1 and capped at 20, so a run that never reports done still ends. A
// negative acquire result ends the run without adding that path. A delivered page is kept before
// IsDone is asked, so the run's last page is counted.
std::vector<std::string> AcquireRun(ScannerLibrary& library, const std::string& stem) {
  std::vector<std::string> pages;
  for (int page = 1; page <= 20; ++page) {
    const std::string path = stem + std::to_string(page) + ".tif";
    if (library.TWAIN_AcquireToFilename(0, path) < 0) break;
    pages.push_back(path);
    if (library.TWAIN_IsDone()) break;
  }
  return pages;
}

std::map<std::string, std::string> SaneTestBackendFiles() {
  // A scan surface of 300 mm square holds the usual office sizes.
  return {{"dll.conf", "test\n"}, {"test.conf", "number_of_devices 2\nresolution 50.0\ngeometry_max 300.0\n"}};
}

// Redirects descriptor 2 to an anonymous temporary file while the call runs, then restores it.
// Flushing first keeps text buffered before the call out of the capture. On an exception the
// descriptor is restored and the exception rethrown, without returning any text.
std::string StderrOf(const std::function<void()>& call) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  try {
    call();
  } catch (...) {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);
    throw;
  }
  // Flushing before restoring descriptor 2 makes text that stdio buffered during the call land in
  // the capture rather than on the real stderr.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  // Writing left the file position at the end, so reading needs to start from the beginning again.
  std::rewind(capture);
  std::string text;
  for (int c; (c = std::fgetc(capture)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(capture);
  return text;
}

// Writes under the fixture's home, so each test gets its own Scanners.ini.
void ScannerTest::WriteScannersIni(const std::string& text) {
  WriteFile(home / ".config/FolvexScan/Scanners.ini", text);
}

std::string ScannerTest::OutputPath(const std::string& name) const { return (root / name).string(); }

void ScannerTest::StartLog() { DebugLogInitialize(); }

// Gives an empty string when no debug log has been started; otherwise it reads the log's whole
// file.
std::string ScannerTest::LogText() const {
  const diagnostics::cDebug* log = diagnostics::DebugLog();
  return log ? ReadFile(log->Path() + "/" + log->FileName()) : "";
}

// mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array. Each ofstream is
// a temporary that closes at the end of its statement, so every file is complete before
// SANE_CONFIG_DIR is set.
void SaneConfigEnvironment::SetUp() {
  char pattern[] = "/tmp/folvex-sane-XXXXXX";
  folder_ = mkdtemp(pattern);
  for (const auto& [name, text] : files_) std::ofstream(folder_ / name) << text;
  setenv("SANE_CONFIG_DIR", folder_.c_str(), 1);
}

// Removes the folder with its files; SANE_CONFIG_DIR stays set to the removed path.
void SaneConfigEnvironment::TearDown() { std::filesystem::remove_all(folder_); }

// The ScopedPorts is held for the fixture's lifetime, so the library stays the TWAIN port until
// the fixture is destroyed.
StationScannerTest::StationScannerTest() {
  ports.twain = &library;
  withLibrary_ = std::make_unique<ScopedPorts>(ports);
  // Without it start-up waits for the file through all its retries.
  WriteFile(Working() / "serverpath.txt", (root / "server").string());
  std::filesystem::create_directories(root / "server/FilesToArchive");
}

std::filesystem::path StationScannerTest::Working() const { return home / ".local/share/FolvexTemp"; }

void StationScannerTest::WriteSettings(const std::string& text) { WriteFile(Working() / "Settings.ini", text); }

// Replaces any earlier window; settings and files have to be written before this call, because
// Form_Load reads them at once.
frmScanner& StationScannerTest::StartUp() {
  window = std::make_unique<frmScanner>();
  window->Form_Load();
  return *window;
}

// Keeps the order in which the boxes were shown.
std::vector<std::string> StationScannerTest::Messages() const {
  std::vector<std::string> texts;
  for (const ShownMessage& message : desktop.messages) texts.push_back(message.text);
  return texts;
}

}  // namespace folvex::test
