#pragma once
// The recognition engines a job's pages are read with at once: one per processor, each
// a Recogniser of its own (Tesseract is single-threaded here, see main.cpp), so that a
// job's pages are recognised side by side.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

// The processors this process may run on (at least 1).
int ProcessorCount();

// The memory the system can still give, from /proc/meminfo; none when it cannot be told.
std::optional<uint64_t> AvailableMemoryBytes();

// How many engines a process loads: one per processor, no more than the available memory
// holds (an engine with the pages it works on takes about 100 MB), at most 16 (a large
// server's process stays within about 1.6 GB), and at least 1. With the memory unknown,
// only the processors and the upper bound count.
int EngineCount(int processors, std::optional<uint64_t> availableBytes);

class Recognisers {
 public:
  // Up to `count` engines for the language; the first is loaded now (throws
  // RecognitionError when its data cannot be loaded), the others on first use.
  explicit Recognisers(const std::string& language,
                       int count = EngineCount(ProcessorCount(), AvailableMemoryBytes()));
  Recognisers(const Recognisers&) = delete;
  Recognisers& operator=(const Recognisers&) = delete;

  int size() const { return static_cast<int>(engines_.size()); }
  // The engines loaded so far.
  int loaded() const;
  // Engine k, loaded on first use; each engine is used by one thread at a time.
  Recogniser& at(int k);

 private:
  std::string language_;
  std::vector<std::unique_ptr<Recogniser>> engines_;  // null until first used
};

}  // namespace folvex::ocr_program
