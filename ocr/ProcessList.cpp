#include "ocr/ProcessList.h"

#include <cctype>
#include <string_view>

#include "diagnostics/Reported.h"
#include "ports/Ports.h"

namespace folvex {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Whether name contains wanted (already in capitals), ignoring the letter case of name.
// Runs for every process once a second, so it allocates nothing.
bool ContainsInCapitals(std::string_view name, const std::string& wanted) {
  if (wanted.size() > name.size()) return false;
  for (size_t start = 0; start + wanted.size() <= name.size(); ++start) {
    size_t i = 0;
    while (i < wanted.size() && Upper(name[start + i]) == wanted[i]) ++i;
    if (i == wanted.size()) return true;
  }
  return false;
}

}  // namespace

bool ProgramLoaded(const std::string& text) {
  bool answer = false;
  diagnostics::RunReported("ProgramLoaded", [&](diagnostics::Step& step) {
    step(1);
    std::string wanted = text;
    for (char& c : wanted) c = Upper(c);
    step(2);
    if (getVersion() != kPlatformProcessPaths) return;
    step(3);
    Ports().platform->ListRunningPrograms([&](std::string_view name) {
      if (ContainsInCapitals(name, wanted)) answer = true;
    });
  });
  return answer;
}

int32_t getVersion() {
  int32_t id = kPlatformUnknown;
  diagnostics::RunReported("getVersion", [&](diagnostics::Step& step) {
    step(1);
    id = Ports().platform->PlatformId();
  });
  return id;
}

}  // namespace folvex
