#include "handoff/DocumentNames.h"

#include <cstdint>

#include "base/Text.h"

namespace folvex::handoff {

namespace {

// The digits that start a name's ninth character ("Scanner-" is eight), without
// leading zeros: the number as text, however long; empty when no digit stands there.
std::string ScannerNumber(const std::string& file) {
  const size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  if (stem.size() <= 8) return "";
  size_t end = 8;
  while (end < stem.size() && stem[end] >= '0' && stem[end] <= '9') ++end;
  const size_t first = stem.find_first_not_of('0', 8);
  return first < end ? stem.substr(first, end - first) : "";
}

// Whether the number written a is greater than the number written b (no leading zeros).
bool Greater(const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() > b.size() : a > b; }

// The number written digits plus one ("" counts as 0).
std::string PlusOne(std::string digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// Bytes a title may keep: a numbered name ("-999" and an extension) must stay within
// the 255 bytes of a file name.
constexpr size_t kMaxTitleBytes = 200;

}  // namespace

std::string NextScannerStem(const std::vector<std::string>& files) {
  std::string highest;
  for (const std::string& file : files) {
    if (!base::StartsWithIgnoreCase(file, "Scanner")) continue;
    const std::string number = ScannerNumber(file);
    if (Greater(number, highest)) highest = number;
  }
  return "Scanner-" + PlusOne(highest);
}

std::string NextScannerName(const std::vector<std::string>& files) { return NextScannerStem(files) + ".pdf"; }

std::string NumberedName(const std::string& base, int number, const std::string& extension) {
  const std::string digits = std::to_string(number);
  return base + "-" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits + "." + extension;
}

std::string SafeFileName(const std::string& title) {
  std::string name;
  for (unsigned char c : title) {
    const bool unusable = c == '/' || c == '\\' || c < 0x20 || c == 0x7F;
    name += unusable ? '_' : static_cast<char>(c);
  }
  for (char& c : name) {
    if (c != '.') break;
    c = '_';
  }
  if (name.size() > kMaxTitleBytes) {
    size_t cut = kMaxTitleBytes;
    // Step back over UTF-8 continuation bytes so that no character is cut in two.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

int32_t JobNumberOf(const std::string& folderName) {
  if (folderName.size() < 4 || folderName.size() > 13 || folderName.compare(0, 3, "job") != 0) return -1;
  int64_t number = 0;
  for (char c : folderName.substr(3)) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number > INT32_MAX ? -1 : static_cast<int32_t>(number);
}

}  // namespace folvex::handoff
