/*
 * String helpers that treat only the space as a blank and only ASCII A to Z as letters with case.
 * Numbers are parsed by hand, so UCase, LCase and Val give the same result in any locale.
 */
#include "base/Text.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace folvex::base {

std::string Trim(const std::string& text) {
  // Only spaces are trimmed: tabs and line breaks stay. "  a b  " becomes "a b", and a text of
  // nothing but spaces becomes "".
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string WithoutLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  // The length test comes first, so texts of different length are unequal without a comparison.
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Whatever locale the program runs in, only A to Z change: the other bytes of a UTF-8
// text stay as they are, so a text never becomes invalid.
std::string UCase(const std::string& text) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string LCase(const std::string& text) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool ContainsIgnoreCase(const std::string& text, const std::string& part) {
  // Both texts are lowered the same way. An empty part is always found, at position 0.
  return LCase(text).find(LCase(part)) != std::string::npos;
}

bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool EndsWithIgnoreCase(const std::string& text, const std::string& suffix) {
  // Only the tail of text is compared, so "Scan.TIF" ends with ".tif".
  return text.size() >= suffix.size() && strcasecmp(text.c_str() + (text.size() - suffix.size()), suffix.c_str()) == 0;
}

// For "  -12.5kg": the spaces are skipped, the sign is -1, the digits give 12, the fraction adds
// 0.5, and the result is -12.5 with "kg" ignored. "abc" gives 0, and "1e3" gives 1 because
// exponents are not read.
double Val(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  double value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, scale /= 10)
      value += (text[i] - '0') * scale;
  }
  return sign * value;
}

std::string NumberText(double value) {
  char buffer[32];
  // The value is truncated toward zero before printing: 2.9 prints as "2" and -2.9 as "-2".
  std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
  return buffer;
}

std::string VersionText(const ProgramVersion& version) {
  // Major 1, minor 2, revision 3 give "1.2.3".
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.revision);
}

}  // namespace folvex::base
