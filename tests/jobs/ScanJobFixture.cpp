/*
 * Builds the scan-job fixture and its page readers. The constructor writes an ini that lists only
 * the virtual scanner. It installs the recording scanner as the TWAIN port, writes the server path
 * file and folder, runs the window's real start-up, then turns OCR off. Settings are chosen by
 * finding each entry in the window's lists and choosing it as a user would, before a job button is
 * clicked. The page readers open one TIFF directory through OpenPage and return its tags, decoded
 * RGBA pixels, or the raw bytes of its first strip.
 */
#include "tests/jobs/ScanJobFixture.h"
#include "ocr/OcrState.h"
#include "settings/StationFolders.h"

#include <tiffio.h>

#include <algorithm>
#include <fstream>

namespace folvex::test {

namespace fs = std::filesystem;

namespace {
// Names used as DefaultSource; they must match the source names the scanner library lists.
constexpr const char* kVirtual = "Folvex Virtual Scanner";
constexpr const char* kSaneDevice = "Noname frontend-tester (test:0)";

// Opens a file and moves to directory page (from 0). tif stays null when the file cannot be opened
// or has no such page. The destructor closes it.
struct OpenPage {
  TIFF* tif = nullptr;
  OpenPage(const std::string& path, int page) : tif(TIFFOpen(path.c_str(), "r")) {
    if (tif && !TIFFSetDirectory(tif, static_cast<tdir_t>(page))) {
      TIFFClose(tif);
      tif = nullptr;
    }
  }
  ~OpenPage() {
    if (tif) TIFFClose(tif);
  }
};
}  // namespace

// Seven flags in Commands() order. Ready enables Start, the list and both menus. Scanning enables
// only Cancel. Open enables Add, Cancel and Close.
const std::vector<bool> kReady = {true, true, true, true, false, false, false};
const std::vector<bool> kScanning = {false, false, false, false, false, true, false};
const std::vector<bool> kOpen = {false, false, false, false, true, true, true};

// The bytes are copied before afterPage runs, so a hook that empties or removes the file still
// leaves the original page in delivered. The page number passed is delivered.size().
int RecordingScanner::TWAIN_AcquireToFilename(long hwnd, const std::string& path) {
  const int result = TwainScannerLibrary::TWAIN_AcquireToFilename(hwnd, path);
  if (result >= 0) {
    std::ifstream in(path, std::ios::binary);
    delivered.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (afterPage) afterPage(static_cast<int>(delivered.size()), path);
  }
  return result;
}

// The scanner port must be installed and the server path written before Form_Load, because
// start-up uses both.
ScanJobFixture::ScanJobFixture() {
  UseVirtualScanner();
  ports.twain = &scanner;
  withScanner_ = std::make_unique<ScopedPorts>(ports);
  WriteFile(home / ".local/share/FolvexTemp/serverpath.txt", (root / "server").string());
  fs::create_directories(root / "server/FilesToArchive");
  window.Form_Load();
  ChooseRoute(false);
}

// Restores the earlier ports in the destructor body, before the window and scanner members are
// destroyed.
ScanJobFixture::~ScanJobFixture() { withScanner_.reset(); }

void ScanJobFixture::UseVirtualScanner(const std::string& lines) {
  WriteScannersIni(std::string("[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=") + kVirtual +
                   "\n[VirtualScanner]\n" + lines);
  // Start-up left the source open; it opens again, with these lines, when next needed.
  scanner.TWAIN_CloseSource();
}

void ScanJobFixture::UseSaneTestBackend() {
  WriteScannersIni(std::string("[Scanners]\nSaneDevices=1\nVirtualScanner=0\nDefaultSource=") + kSaneDevice + "\n");
  // Start-up opened the library without SANE; it starts SANE when it opens again.
  scanner.TWAIN_UnloadSourceManager();
}

// Sets both the OCR mode and the check box, so the two agree.
void ScanJobFixture::ChooseRoute(bool localOcr) {
  window.ocrState.sOCRMode = localOcr ? ocr::OcrMode::Local : ocr::OcrMode::Off;
  window.chkOCR.SetValue(localOcr ? 1 : 0);
}

void ScanJobFixture::ChooseSettings(const RunSettings& run) {
  // An ASSERT inside this lambda leaves only the lambda, so a missing entry is reported and the
  // other choices still run.
  const auto choose = [](Control& list, const std::string& entry) {
    const std::vector<std::string>& entries = list.List();
    const auto at = std::find(entries.begin(), entries.end(), entry);
    ASSERT_NE(at, entries.end()) << entry;
    list.UserChoose(static_cast<int>(at - entries.begin()));
  };
  // The colour mode first: outside a job it sets the resolution to the mode's default.
  choose(window.cmbColor, run.color);
  // For example, dpi 200 chooses "200 dpi Resolution".
  choose(window.cmbResolution, std::to_string(run.dpi) + " dpi Resolution");
  choose(window.cmbPaper, run.paper);
  // Without feeder, the feeder list is left as it is.
  if (run.feeder) choose(window.cmbFeeder, "Scan from SheetFeeder");
}

void ScanJobFixture::StartJob(const RunSettings& run) {
  ChooseSettings(run);
  // A disabled button fails the assert and returns before the click.
  ASSERT_TRUE(window.CmdStartJob.Enabled());
  window.CmdStartJob.UserClick();
}

void ScanJobFixture::AddPages(const RunSettings& run) {
  ChooseSettings(run);
  ASSERT_TRUE(window.cmdAddPages.Enabled());
  window.cmdAddPages.UserClick();
}

fs::path ScanJobFixture::ScanTemp() const { return fs::path(window.folders.sTempPath); }

// Job 3 gives ScanTemp()/job3.
fs::path ScanJobFixture::JobFolder(int job) const { return ScanTemp() / ("job" + std::to_string(job)); }

std::string ScanJobFixture::DeliveredFile(int n) {
  // at() throws when fewer than n pages were delivered. The copy is written to
  // root/delivered-n.tif.
  return WriteFile(root / ("delivered-" + std::to_string(n) + ".tif"), scanner.delivered.at(n - 1));
}

std::vector<bool> ScanJobFixture::Commands() const {
  const frmScanner& w = window;
  return {w.CmdStartJob.Enabled(), w.cmbScanTo.Enabled(),     w.mnuSelScanner.Enabled(), w.mnuPrintEOJ.Enabled(),
          w.cmdAddPages.Enabled(), w.cmdCancelScan.Enabled(), w.cmdCloseJob.Enabled()};
}

// Returns default-valued facts when the page cannot be opened. The Defaulted reads fill in
// libtiff's defaults for tags the file leaves out.
TiffFacts PageFacts(const std::string& path, int page) {
  OpenPage p(path, page);
  TiffFacts facts;
  if (!p.tif) return facts;
  TIFFGetField(p.tif, TIFFTAG_IMAGEWIDTH, &facts.width);
  TIFFGetField(p.tif, TIFFTAG_IMAGELENGTH, &facts.height);
  TIFFGetFieldDefaulted(p.tif, TIFFTAG_BITSPERSAMPLE, &facts.bitsPerSample);
  TIFFGetFieldDefaulted(p.tif, TIFFTAG_SAMPLESPERPIXEL, &facts.samplesPerPixel);
  TIFFGetFieldDefaulted(p.tif, TIFFTAG_COMPRESSION, &facts.compression);
  TIFFGetField(p.tif, TIFFTAG_PHOTOMETRIC, &facts.photometric);
  TIFFGetField(p.tif, TIFFTAG_XRESOLUTION, &facts.xDpi);
  TIFFGetField(p.tif, TIFFTAG_YRESOLUTION, &facts.yDpi);
  facts.strips = TIFFNumberOfStrips(p.tif);
  return facts;
}

std::vector<uint32_t> PagePixels(const std::string& path, int page) {
  OpenPage p(path, page);
  if (!p.tif) return {};
  uint32_t width = 0, height = 0;
  TIFFGetField(p.tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(p.tif, TIFFTAG_IMAGELENGTH, &height);
  // width*height is computed in size_t so large pages do not overflow 32 bits.
  std::vector<uint32_t> pixels(size_t(width) * height);
  // ORIENTATION_TOPLEFT gives rows top first. A failed decode returns an empty vector.
  if (!TIFFReadRGBAImageOriented(p.tif, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0)) return {};
  return pixels;
}

std::string PageStrip(const std::string& path, int page) {
  OpenPage p(path, page);
  if (!p.tif) return "";
  // The compressed bytes of strip 0, not decoded, so two pages can be compared byte for byte. A
  // negative read gives an empty string.
  std::string data(TIFFRawStripSize(p.tif, 0), '\0');
  const tmsize_t read = TIFFReadRawStrip(p.tif, 0, data.data(), data.size());
  data.resize(read < 0 ? 0 : read);
  return data;
}

}  // namespace folvex::test
