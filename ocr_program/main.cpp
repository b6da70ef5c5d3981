// folvex-ocr, installed as FolvexOcr.exe beside the station: the local OCR program
// (started with no arguments, as the station starts it) and the remote OCR service
// ("folvex-ocr serve ROOT").
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ocr_program/LocalMode.h"
#include "ocr_program/OfficeFolders.h"
#include "ocr_program/ServiceMode.h"

namespace {

volatile bool stopRequested = false;

void RequestStop(int) { stopRequested = true; }

int Usage() {
  std::fprintf(stderr,
               "usage: folvex-ocr                      local OCR program of the station (its working folder)\n"
               "       folvex-ocr serve ROOT [--watch FOLDER] [--language English|French]\n"
               "                                       OCR service for the queue folders under the watch folder\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using folvex::ocr_program::LocalMode;
  using folvex::ocr_program::ServiceMode;
  // A file-size limit makes a write fail (reported) instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) {
      LocalMode local(folvex::ocr_program::WorkingFolder());
      return local.Run(std::chrono::milliseconds(500), &stopRequested);
    }
    if (args[0] != "serve" || args.size() < 2) return Usage();
    folvex::ocr_program::ServiceSettings settings;
    settings.root = args[1];
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--watch" && i + 1 < args.size()) {
        settings.watchFolder = args[++i];
      } else if (args[i] == "--language" && i + 1 < args.size()) {
        settings.language = args[++i];
      } else {
        return Usage();
      }
    }
    ServiceMode service(settings);
    return service.Run(std::chrono::milliseconds(1000), &stopRequested);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "folvex-ocr: %s\n", e.what());
    return 1;
  }
}
