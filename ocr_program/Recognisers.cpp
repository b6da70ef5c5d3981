/*
 * Decides how many Tesseract engines a process runs and holds them for its workers. EngineCount
 * caps the processor count, read from the affinity mask, by the memory that /proc/meminfo reports.
 * Recognisers loads engine 0 at construction and the other slots in at().
 */
#include "ocr_program/Recognisers.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace folvex::ocr_program {

namespace {

// 100 MiB, that is 104857600 bytes.
constexpr uint64_t kBytesPerEngine = uint64_t{100} << 20;
constexpr int kMostEngines = 16;

}  // namespace

int ProcessorCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Counts only the CPUs this process may run on. hardware_concurrency can return 0, hence the
  // floor of 1.
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<uint64_t> AvailableMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  constexpr std::string_view kField = "MemAvailable:";
  for (std::string line; std::getline(meminfo, line);) {
    if (line.rfind(kField, 0) != 0) continue;
    // "MemAvailable:   12345678 kB"
    try {
      // The value is in kB. stoull skips the spaces before it, and a value it cannot parse gives
      // no answer.
      return std::stoull(line.substr(kField.size())) * 1024;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

int EngineCount(int processors, std::optional<uint64_t> availableBytes) {
  int count = std::min(processors, kMostEngines);
  // With 8 processors and 350 MiB available, 350/100 gives 3 engines.
  if (availableBytes) count = static_cast<int>(std::min<uint64_t>(count, *availableBytes / kBytesPerEngine));
  return std::max(1, count);
}

Recognisers::Recognisers(const std::string& language, int count)
    : language_(language), engines_(std::max(1, count)) {
  // Loading slot 0 now makes missing language data fail at construction.
  engines_[0] = std::make_unique<Recogniser>(language);
}

int Recognisers::loaded() const {
  return static_cast<int>(std::count_if(engines_.begin(), engines_.end(), [](const std::unique_ptr<Recogniser>& engine) { return engine != nullptr; }));
}

Recogniser& Recognisers::at(int k) {
  // Only the thread of engine k comes here for k: its slot is its own.
  if (!engines_[k]) engines_[k] = std::make_unique<Recogniser>(language_);
  return *engines_[k];
}

}  // namespace folvex::ocr_program
