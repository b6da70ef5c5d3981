#pragma once
// Text helpers with the station's rules: blanks are spaces, numbers are read from
// their leading digits, and window comparisons ignore letter case.
#include <string>

#include "ports/Platform.h"

namespace folvex::base {

std::string Trim(const std::string& text);
// The text without the line breaks (CR, LF) that end it.
std::string WithoutLineEnds(std::string text);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
bool ContainsIgnoreCase(const std::string& text, const std::string& part);
bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix);
bool EndsWithIgnoreCase(const std::string& text, const std::string& suffix);
// The text with its letters A to Z in capitals / in lower case; other bytes unchanged.
std::string UCase(const std::string& text);
std::string LCase(const std::string& text);
// The number at the start of a text (leading blanks, a sign, digits and a decimal
// point); 0 when the text does not start with one.
double Val(const std::string& text);
// A whole number in its shortest decimal form.
std::string NumberText(double value);
// "major.minor.revision", each without leading zeros.
std::string VersionText(const ProgramVersion& version);

}  // namespace folvex::base
