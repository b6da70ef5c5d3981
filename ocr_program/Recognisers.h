#pragma once
// The recognition engines a job's pages are read with at once: one per processor, each
// a Recogniser of its own (Tesseract is single-threaded here, see main.cpp), so that a
// job's pages are recognised side by side.
#include <memory>
#include <string>
#include <vector>

#include "ocr_program/Recogniser.h"

namespace folvex::ocr_program {

// The processors this process may run on (at least 1).
int ProcessorCount();

class Recognisers {
 public:
  // Up to `count` engines for the language; the first is loaded now (throws
  // RecognitionError when its data cannot be loaded), the others on first use.
  explicit Recognisers(const std::string& language, int count = ProcessorCount());
  Recognisers(const Recognisers&) = delete;
  Recognisers& operator=(const Recognisers&) = delete;

  int size() const { return static_cast<int>(engines_.size()); }
  // Engine k, loaded on first use; each engine is used by one thread at a time.
  Recogniser& at(int k);

 private:
  std::string language_;
  std::vector<std::unique_ptr<Recogniser>> engines_;  // null until first used
};

}  // namespace folvex::ocr_program
