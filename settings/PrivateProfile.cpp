/*
 * Reads the whole file into lines that keep their own line ends and finds a section by its header
 * line and a key by the text before its first "=". A write rebuilds and rewrites the whole file
 * from those lines, so only the replaced or added line changes. Reads and writes both use the
 * first matching section and the first matching key line in it.
 */
#include "settings/PrivateProfile.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "base/Text.h"

namespace folvex {

namespace {

// One line of the file, its line end kept so that untouched lines are written back as
// they were.
struct Line {
  std::string text;
  std::string end;
};

// Binary mode keeps "\r" in the data. The result is nullopt only when the file cannot be opened;
// an empty file gives no lines.
std::optional<std::vector<Line>> ReadLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string content = buffer.str();
  std::vector<Line> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t newline = content.find('\n', start);
    if (newline == std::string::npos) {
      // A last line without a newline keeps an empty end, which the writer checks before adding a
      // line after it.
      lines.push_back({content.substr(start), ""});
      break;
    }
    size_t textEnd = newline;
    // The CR of a CR LF ending goes to end: "a=1\r\n" gives text "a=1" and end "\r\n".
    if (textEnd > start && content[textEnd - 1] == '\r') --textEnd;
    lines.push_back({content.substr(start, textEnd - start), content.substr(textEnd, newline + 1 - textEnd)});
    start = newline + 1;
  }
  return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionName(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
  const size_t close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(trimmed.substr(1, close - 1));
}

bool IsKeyLine(const std::string& text, const std::string& key) {
  const size_t equals = text.find('=');
  return equals != std::string::npos && EqualsIgnoreCase(Trim(text.substr(0, equals)), key);
}

// Index range [first, last) of the lines inside the section, after its header line.
struct SectionRange {
  size_t header;
  size_t end;
};

// A later section of the same name is never searched.
std::optional<SectionRange> FindSection(const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!name || !EqualsIgnoreCase(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text)) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, size_t bufferSize, const std::string& file) {
  const auto cut = [bufferSize](const std::string& text) {
    // A bufferSize of 255 keeps 254 characters, 0 keeps none, and std::string::npos keeps
    // everything.
    return bufferSize == 0 ? std::string() : text.substr(0, bufferSize - 1);
  };
  const auto lines = ReadLines(file);
  if (!lines) return cut(defaultValue);
  const auto range = FindSection(*lines, section);
  if (!range) return cut(defaultValue);
  for (size_t i = range->header + 1; i < range->end; ++i) {
    const std::string& text = (*lines)[i].text;
    if (IsKeyLine(text, key)) return cut(Trim(text.substr(text.find('=') + 1)));
  }
  return cut(defaultValue);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
  // A missing or unreadable file counts as empty, so the write creates it.
  std::vector<Line> lines = ReadLines(file).value_or(std::vector<Line>{});
  const std::string crlf = "\r\n";
  const Line keyLine{key + "=" + value, crlf};

  if (const auto range = FindSection(lines, section)) {
    size_t insertAt = range->header + 1;
    bool replaced = false;
    for (size_t i = range->header + 1; i < range->end; ++i) {
      const std::string& text = lines[i].text;
      if (IsKeyLine(text, key)) {
        // The key keeps its spelling from the file, and the line end is left as it was.
        lines[i].text = Trim(text.substr(0, text.find('='))) + "=" + value;
        replaced = true;
        break;
      }
      if (!Trim(text).empty()) insertAt = i + 1;  // after the section's last non-blank line
    }
    if (!replaced) {
      // A key added after a last line that had no line end would join that line, so that line gets
      // CR LF first.
      if (insertAt > 0 && lines[insertAt - 1].end.empty()) lines[insertAt - 1].end = crlf;
      lines.insert(lines.begin() + static_cast<long>(insertAt), keyLine);
    }
  } else {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = crlf;
    lines.push_back({"[" + section + "]", crlf});
    lines.push_back(keyLine);
  }

  std::string content;
  for (const Line& line : lines) content += line.text + line.end;
  // Truncates the file and writes the whole text; a failed open, write or close gives false.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << content;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace folvex
