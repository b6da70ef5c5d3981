/*
 * Test helpers that write real CCITT G4 TIFF files with libtiff, count TIFF pages, list folders,
 * read the debug log, and run outside programs with their standard output captured. WritePage
 * writes one page. WriteG4Tiff calls it repeatedly on one open file to append directories.
 * WriteG4PageFiles calls it once for each new file. RunProgram spawns the program, reads the pipe
 * to its end, then waits for the exit status. PdfPageCount, PdfTitle and PdfChecksOut are built on
 * RunProgram with qpdf and pdfinfo.
 */
#include "tests/jobs/JobTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "diagnostics/ErrorReport.h"

// Passed to posix_spawnp, so the child gets the test's environment, including the PATH used to
// find it.
extern char** environ;

namespace folvex::test {

namespace {

// 816 is a multiple of 8, so each 1-bit row fills exactly 102 bytes.
constexpr uint32_t kWidth = 816;   // 4 inches at 200 dpi
constexpr uint32_t kHeight = 400;  // 2 inches

// pageNumber counts from 0. Page tags are set only in files of more than one page. With
// ROWSPERSTRIP equal to the height, each page is one strip.
void WritePage(TIFF* tif, int bars, int pageNumber, int pageCount) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (pageCount > 1) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(pageNumber), static_cast<uint16_t>(pageCount));
  }
  std::vector<unsigned char> row(kWidth / 8);
  for (uint32_t y = 0; y < kHeight; ++y) {
    // Bars 20 rows high, 20 rows apart, one per page number.
    const bool bar = static_cast<int>(y / 40) < bars && y % 40 < 20;
    // With MINISWHITE, 0xFF bytes are black pixels and 0x00 white.
    std::fill(row.begin(), row.end(), bar ? 0xFF : 0x00);
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) throw std::runtime_error("TIFFWriteScanline failed");
  }
  // Ends this page's directory; the next WritePage on the same TIFF* starts a new page after it.
  if (!TIFFWriteDirectory(tif)) throw std::runtime_error("TIFFWriteDirectory failed");
}

}  // namespace

// directory_iterator gives no fixed order, hence the sort. A missing folder makes the iterator
// throw.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Joins the log's folder and file name and reads the file in binary, so line endings come back as
// written.
std::string DebugLogText() {
  std::ifstream in(std::filesystem::path(diagnostics::DebugLog()->Path()) / diagnostics::DebugLog()->FileName(),
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void UseVirtualScannerOnly(const std::string& home) {
  const std::filesystem::path folder = std::filesystem::path(home) / ".config/FolvexScan";
  std::filesystem::create_directories(folder);
  // The temporary stream is flushed and closed at the end of the statement, before the program
  // reads the file.
  std::ofstream(folder / "Scanners.ini")
      << "[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=Folvex Virtual Scanner\n";
}

void WriteG4Tiff(const std::string& path, int pages) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) throw std::runtime_error("cannot write " + path);
  // Page k (from 1) gets k bars and page number k-1 of pages.
  for (int page = 1; page <= pages; ++page) WritePage(tif, page, page - 1, pages);
  TIFFClose(tif);
}

void WriteG4PageFiles(const std::string& folder, int pages) {
  for (int page = 1; page <= pages; ++page) {
    const std::string path = folder + "/image-" + std::to_string(page) + ".tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) throw std::runtime_error("cannot write " + path);
    WritePage(tif, page, 0, 1);
    TIFFClose(tif);
  }
}

// libtiff's error handler is off only while opening, so an unreadable file prints nothing and
// gives -1. The previous handler is restored before returning.
int TiffPageCount(const std::string& path) {
  TIFFErrorHandler previous = TIFFSetErrorHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  TIFFSetErrorHandler(previous);
  if (tif == nullptr) return -1;
  const int pages = static_cast<int>(TIFFNumberOfDirectories(tif));
  TIFFClose(tif);
  return pages;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child except the copy dup2'd onto fd 1; stderr goes
  // to /dev/null.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // posix_spawnp takes char* const[]; the strings stay owned by argv for the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end before reading; otherwise read would never see end of file and
  // the loop would block.
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
  close(pipeFds[0]);
  // A failed spawn returns only after both pipe ends are closed.
  if (spawned != 0) return -1;
  int status = 0;
  // A child killed by a signal gives -1, and output is then left untouched.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  if (output != nullptr) *output = out;
  return WEXITSTATUS(status);
}

int PdfPageCount(const std::string& path) {
  std::string out;
  if (RunProgram({"qpdf", "--show-npages", path}, &out) != 0) return -1;
  // qpdf prints the count and a newline, e.g. "3\n" gives 3; std::stoi throws if the output holds
  // no number.
  return std::stoi(out);
}

std::string PdfTitle(const std::string& path) {
  std::string out;
  // The exit status is ignored: when pdfinfo fails or prints no "Title:" line, the result is
  // empty.
  RunProgram({"pdfinfo", "-enc", "UTF-8", path}, &out);
  const std::string key = "Title:";
  const size_t at = out.find(key);
  if (at == std::string::npos) return "";
  // Skips the spaces pdfinfo aligns values with. A last line without "\n" is taken up to the end.
  const size_t start = out.find_first_not_of(' ', at + key.size());
  return out.substr(start, out.find('\n', start) - start);
}

// True only for exit status 0.
bool PdfChecksOut(const std::string& path) { return RunProgram({"qpdf", "--check", path}) == 0; }

}  // namespace folvex::test
