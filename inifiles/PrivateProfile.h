#pragma once
// INI files read and written line by line: "[section]" lines, "key=value" lines,
// names matched without regard to case, blanks (spaces and tabs) around names and
// values ignored. CR LF, LF and a lone CR all end a line when reading; lines written
// end with CR LF. A UTF-8 byte-order mark at the start is skipped and kept. A write leaves every line it does not
// concern byte for byte as it was, and replaces the file in one step, so that a failed write leaves the old file whole.
#include <string>
#include <utility>
#include <vector>

namespace folvex::inifiles {

// The value of key in section (text after the first "=", blanks trimmed), or the default
// when the file, section or key is missing; at most bufferSize - 1 characters.
std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                    size_t bufferSize, const std::string& file);

// The key=value lines of section, in file order (names and values trimmed of blanks; a
// key's value is the text after its first "="); none when the file or section is
// missing.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& file);

// Writes key=value into section, creating the file (its folder must exist), appending a
// missing section at the end and a missing key at the end of its section, or replacing
// the value in place. False when the file could not be written, and false without
// writing anything when the file exists but cannot be read or is read-only.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file);

}  // namespace folvex::inifiles
