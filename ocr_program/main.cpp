// folvex-ocr, installed as FolvexOcr.exe beside the station: the local OCR program
// (started with no arguments, as the station starts it) and the remote OCR service
// ("folvex-ocr serve ROOT"), and the same recognition for one file at the command line
// ("folvex-ocr convert IN.tif OUT.pdf": a job kept in the error folder, a benchmark).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/Text.h"
#include "handoff/DocumentNames.h"
#include "ocr_program/LocalMode.h"
#include "ocr_program/OfficeFolders.h"
#include "ocr_program/Recognisers.h"
#include "ocr_program/SearchablePdf.h"
#include "ocr_program/ServerChecks.h"
#include "ocr_program/ServiceMode.h"

namespace {

// Set by the signal handler, read by the work loop: a lock-free atomic is safe in both.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void RequestStop(int) { stopRequested.store(true, std::memory_order_relaxed); }

// SIGTERM and SIGINT ask the work loop to stop (cannot fail: the signals exist).
void StopOnSignals() {
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
}

// A whole number of seconds from 1 to a day; 0 for any other text.
long Seconds(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const long seconds = std::stol(text);
  return seconds <= 86400 ? seconds : 0;
}

constexpr const char* kUsage =
    "usage: folvex-ocr                      local OCR program of the station (its working folder)\n"
    "       folvex-ocr serve ROOT [--watch FOLDER] [--language LANGUAGE] [--remove-blank-pages]\n"
    "                            [--lease SECONDS] [--metrics FILE] [--redis redis://HOST[:PORT]|unix:PATH]\n"
    "                                       OCR service for the queue folders under the watch folder\n"
    "       folvex-ocr convert [--language LANGUAGE] [--no-rotate] [--remove-blank-pages]\n"
    "                         [--trim AutoTrimON|TrimToSizeON] [--title TEXT] IN.tif... OUT.pdf\n"
    "                                       the searchable PDF of the pages of the TIFF files\n"
    "       folvex-ocr --help                this text\n"
    "serve: --watch FOLDER    the watch folder, inside ROOT (default ROOT/OcrQueue)\n"
    "       --language NAME   the language of every document (default English)\n"
    "       --remove-blank-pages  leaves pages without ink and words out of the documents\n"
    "       --lease SECONDS   a claim whose heartbeat is older is taken over (default 60)\n"
    "       --metrics FILE    keeps the service's figures there, in the Prometheus text format\n"
    "       --redis URL       services on several computers share their work through this Redis server\n"
    "                         (while it cannot be reached, each image is chosen by the folder claims)\n"
    "LANGUAGE: English (the default), French, German ... or Tesseract's code of an installed language\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// "convert": exits 0 when OUT.pdf (then OUT-001.pdf ... for each further run of pages
// between separator sheets) holds every page, 1 (with one line on stderr, and no
// OUT.pdf) when it does not.
int Convert(const std::vector<std::string>& args) {
  using namespace folvex::ocr_program;
  PdfRequest request;
  request.autoRotate = true;
  std::string language = "English";
  std::vector<std::string> files;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--language" && i + 1 < args.size()) {
      language = args[++i];
    } else if (args[i] == "--title" && i + 1 < args.size()) {
      request.title = args[++i];
    } else if (args[i] == "--trim" && i + 1 < args.size()) {
      request.trimming = TrimmingOf(args[++i]);
    } else if (args[i] == "--remove-blank-pages") {
      request.removeBlankPages = true;
    } else if (args[i] == "--no-rotate") {
      request.autoRotate = false;
    } else if (args[i].rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() < 2 || InstalledLanguage(language).empty()) return Usage();
  const std::string out = files.back();
  files.pop_back();
  request.pageFiles = files;
  Recognisers recognisers(InstalledLanguage(language));
  // Separator sheets cut the pages into documents: OUT.pdf, then OUT-001.pdf ...
  const std::string stem = folvex::base::EndsWithIgnoreCase(out, ".pdf") ? out.substr(0, out.size() - 4) : out;
  const JobDocuments documents = WriteSearchablePdf(
      request, recognisers, [&](int n) { return n == 0 ? out : folvex::handoff::NumberedName(stem, n, "pdf"); });
  if (documents.paths.empty()) {
    std::fprintf(stderr, "folvex-ocr: no document: the pages are only separator sheets or blank pages\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using folvex::ocr_program::LocalMode;
  using folvex::ocr_program::ServiceMode;
  // A file-size limit makes a write fail (reported) instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);  // cannot fail: the signal exists
  // Tesseract runs on OpenMP, whose waiting threads spin: on a busy computer they took
  // four times the processor time of a page and made it slower. The regions Tesseract
  // opens run on the calling thread (SerialOpenMp.cpp); any other still goes to libgomp,
  // which reads its thread limit from the environment as the program loads (a limit set
  // later, even per thread, does not reach the threads that read pages), so without one
  // given the program starts itself again (same process) with one thread. A job's pages
  // still use every processor: they are read side by side, on an engine each
  // (Recognisers.h).
  if (std::getenv("OMP_THREAD_LIMIT") == nullptr) {
    setenv("OMP_THREAD_LIMIT", "1", 1);  // fails only out of memory: the program then spins more, as below
    execv("/proc/self/exe", argv);  // should that fail, the program goes on as it is
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) {
      StopOnSignals();
      LocalMode local(folvex::ocr_program::WorkingFolder());
      return local.Run(std::chrono::milliseconds(500), &stopRequested);
    }
    if (args[0] == "--help" || args[0] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A stop ends "convert" at once (it has nothing to hand back); local and service
    // modes finish the page in hand and leave their folders in order.
    if (args[0] == "convert") return Convert(args);
    if (args[0] != "serve" || args.size() < 2) return Usage();
    folvex::ocr_program::ServiceSettings settings;
    settings.root = args[1];
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--watch" && i + 1 < args.size()) {
        settings.watchFolder = args[++i];
      } else if (args[i] == "--language" && i + 1 < args.size()) {
        settings.language = args[++i];
      } else if (args[i] == "--lease" && i + 1 < args.size() && Seconds(args[i + 1]) > 0) {
        settings.lease = std::chrono::seconds(Seconds(args[++i]));
      } else if (args[i] == "--metrics" && i + 1 < args.size()) {
        settings.metricsFile = args[++i];
      } else if (args[i] == "--remove-blank-pages") {
        settings.removeBlankPages = true;
      } else if (args[i] == "--redis" && i + 1 < args.size()) {
        try {
          settings.redis = folvex::ocr_program::ParseRedisUrl(args[++i]);
        } catch (const std::invalid_argument& e) {
          std::fprintf(stderr, "folvex-ocr: %s\n", e.what());
          return 2;
        }
      } else {
        return Usage();
      }
    }
    if (settings.watchFolder.empty()) settings.watchFolder = settings.root + "/OcrQueue";
    const std::string problem = folvex::ocr_program::ServerFolderProblem(settings.root, settings.watchFolder);
    if (!problem.empty()) {
      std::fprintf(stderr, "folvex-ocr: %s\n", problem.c_str());
      return 1;
    }
    if (geteuid() == 0)
      std::fprintf(stderr,
                   "folvex-ocr: running as root: the folders it makes belong to root; the installed "
                   "service runs as the account folvex-ocr\n");
    // What the service makes (queue and error folders, notes) is the group's too.
    umask(007);
    StopOnSignals();
    ServiceMode service(settings);
    return service.Run(std::chrono::milliseconds(1000), &stopRequested);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "folvex-ocr: %s\n", e.what());
    return 1;
  }
}
