#pragma once
// The saved scanner preferences (iniFeeder, iniDuplex, iniColor, ...) are short
// fixed-width texts: blanks that fill the field do not count.
#include <string>

#include "base/Text.h"

namespace folvex::scanner {

inline bool SavedAs(const std::string& field, const char* value) { return base::Trim(field) == value; }

}  // namespace folvex::scanner
