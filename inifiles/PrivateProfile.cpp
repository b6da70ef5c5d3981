#include "inifiles/PrivateProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/RawIo.h"
#include "base/ReplaceFile.h"
#include "base/Text.h"

namespace folvex::inifiles {

namespace {

// A UTF-8 byte-order mark that an editor may put at the start of the file.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Blanks around names and values are spaces and tabs.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One line of the file, its line end kept so that untouched lines are written back as
// they were.
struct Line {
  std::string text;
  std::string end;
};

struct IniText {
  std::string byteOrderMark;  // empty, or the mark the file starts with
  std::vector<Line> lines;
};

IniText Parse(const std::string& content) {
  IniText ini;
  size_t start = 0;
  if (content.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
    ini.byteOrderMark = kByteOrderMark;
    start = kByteOrderMark.size();
  }
  // A line ends with CR LF, LF or a lone CR (files saved with old Mac line ends).
  while (start < content.size()) {
    const size_t textEnd = content.find_first_of("\r\n", start);
    if (textEnd == std::string::npos) {
      ini.lines.push_back({content.substr(start), ""});
      break;
    }
    const bool crlf = content[textEnd] == '\r' && textEnd + 1 < content.size() && content[textEnd + 1] == '\n';
    const size_t next = textEnd + (crlf ? 2 : 1);
    ini.lines.push_back({content.substr(start, textEnd - start), content.substr(textEnd, next - textEnd)});
    start = next;
  }
  return ini;
}

enum class FileState { Read, Missing, Unreadable };

// Reads the file whole. Missing covers a missing folder too.
FileState ReadWhole(const std::string& file, std::string& content) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
  const bool read = base::ReadAll(fd, content);
  close(fd);  // once: a failed close of a file only read loses nothing
  return read ? FileState::Read : FileState::Unreadable;
}

// True when the file may be written: it has its owner's write permission (a read-only
// file is never forced, not even by root) and this process may write it.
bool Writable(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0 &&
         faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionName(const std::string& text) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
  const size_t close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  return TrimBlanks(trimmed.substr(1, close - 1));
}

bool IsKeyLine(const std::string& text, const std::string& key) {
  const size_t equals = text.find('=');
  return equals != std::string::npos && base::EqualsIgnoreCase(TrimBlanks(text.substr(0, equals)), key);
}

// Index range [first, last) of the lines inside the section, after its header line.
struct SectionRange {
  size_t header;
  size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!name || !base::EqualsIgnoreCase(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text)) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                    size_t bufferSize, const std::string& file) {
  const auto cut = [bufferSize](const std::string& text) {
    return bufferSize == 0 ? std::string() : text.substr(0, bufferSize - 1);
  };
  std::string content;
  if (ReadWhole(file, content) != FileState::Read) return cut(defaultValue);
  const std::vector<Line> lines = Parse(content).lines;
  const auto range = FindSection(lines, section);
  if (!range) return cut(defaultValue);
  for (size_t i = range->header + 1; i < range->end; ++i) {
    const std::string& text = lines[i].text;
    if (IsKeyLine(text, key)) return cut(TrimBlanks(text.substr(text.find('=') + 1)));
  }
  return cut(defaultValue);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& file) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string content;
  if (ReadWhole(file, content) != FileState::Read) return entries;
  const std::vector<Line> lines = Parse(content).lines;
  const auto range = FindSection(lines, section);
  if (!range) return entries;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    const std::string& text = lines[i].text;
    const size_t equals = text.find('=');
    const std::string key = equals == std::string::npos ? "" : TrimBlanks(text.substr(0, equals));
    if (key.empty() || key[0] == ';') continue;
    entries.emplace_back(key, TrimBlanks(text.substr(equals + 1)));
  }
  return entries;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
  // An existing file that cannot be read, or is read-only, is left as it is: writing
  // it afresh would lose every other key.
  std::string content;
  const FileState state = ReadWhole(file, content);
  if (state == FileState::Unreadable || (state == FileState::Read && !Writable(file))) return false;
  IniText ini = Parse(content);
  std::vector<Line>& lines = ini.lines;
  const std::string crlf = "\r\n";
  // A line that something follows ends with CR LF, even the file's last one.
  const auto endLine = [&](Line& line) {
    if (line.end.empty() || line.end == "\r") line.end = crlf;
  };
  const Line keyLine{key + "=" + value, crlf};

  if (const auto range = FindSection(lines, section)) {
    size_t insertAt = range->header + 1;
    bool replaced = false;
    for (size_t i = range->header + 1; i < range->end; ++i) {
      const std::string& text = lines[i].text;
      if (IsKeyLine(text, key)) {
        lines[i].text = TrimBlanks(text.substr(0, text.find('='))) + "=" + value;
        replaced = true;
        break;
      }
      if (!TrimBlanks(text).empty()) insertAt = i + 1;  // after the section's last non-blank line
    }
    if (!replaced) {
      if (insertAt > 0) endLine(lines[insertAt - 1]);
      lines.insert(lines.begin() + static_cast<long>(insertAt), keyLine);
    }
  } else {
    if (!lines.empty()) endLine(lines.back());
    lines.push_back({"[" + section + "]", crlf});
    lines.push_back(keyLine);
  }

  std::string written = ini.byteOrderMark;
  for (const Line& line : lines) written += line.text + line.end;
  return base::ReplaceFile(file, written);
}

}  // namespace folvex::inifiles
