#include "ocr_program/Recognisers.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace folvex::ocr_program {

int ProcessorCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

Recognisers::Recognisers(const std::string& language, int count)
    : language_(language), engines_(std::max(1, count)) {
  engines_[0] = std::make_unique<Recogniser>(language);
}

Recogniser& Recognisers::at(int k) {
  // Only the thread of engine k comes here for k: its slot is its own.
  if (!engines_[k]) engines_[k] = std::make_unique<Recogniser>(language_);
  return *engines_[k];
}

}  // namespace folvex::ocr_program
