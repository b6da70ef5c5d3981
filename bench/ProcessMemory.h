#pragma once
// This process's resident memory, for the benchmarks' peak figures.
#include <fstream>
#include <string>

namespace folvex::bench {

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"); 0 when it is missing.
inline long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return 0;
}

// Starts a new peak (VmHWM) at the present resident size.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace folvex::bench
