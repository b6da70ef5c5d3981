#pragma once
// INI files read and written line by line: "[section]" lines, "key=value" lines,
// names matched without regard to case, CR LF line ends, and every line that a write
// does not concern left byte for byte as it was.
#include <string>

namespace folvex {

// The value of key in section (text after the first "=", blanks trimmed), or the default
// when the file, section or key is missing; at most bufferSize - 1 characters.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, size_t bufferSize, const std::string& file);

// Writes key=value into section, creating the file (its folder must exist), appending a
// missing section at the end and a missing key at the end of its section, or replacing
// the value in place. False when the file could not be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file);

}  // namespace folvex
