#pragma once
// Whole text files and the short wait that keeps the window responsive. Opening a
// file is retried (at most 50 times, 0.1 s apart, pending events processed meanwhile)
// to ride out short locks held by the OCR program or the document server. Closing is
// never retried: Linux releases the descriptor even when close fails.
#include <optional>
#include <string>

namespace folvex {

// The whole content of the file, unchanged; empty text when it cannot be read.
std::string File2String(const std::string& path);
// Writes text as the complete new content of the file, beside it first and then renamed
// over it, so that the file is either whole or as it was; false when that failed,
// closing the file included, and when an existing file is read-only.
bool String2File(const std::string& text, const std::string& path);
namespace settings {

// The first maxBytes of the file (cut before a UTF-8 character that would not fit),
// read at once without retries; empty text when it cannot be read.
std::string FileStart(const std::string& path, size_t maxBytes);
// What tells one version of a file from the next: replacing, rewriting or changing its
// permissions changes it. None when the file cannot be looked at.
struct FileVersion {
  unsigned long long device = 0, inode = 0, size = 0, mode = 0;
  long long modified = 0, changed = 0;  // nanoseconds
  bool operator==(const FileVersion&) const = default;
};
std::optional<FileVersion> VersionOf(const std::string& path);

}  // namespace settings

// True when the length of the file at path can be read.
bool FileExists(const std::string& path);
// Waits at least seconds, processing pending events; ends at once across midnight.
void Pause(float seconds);
// The signed-in user's name.
std::string CurrentUser();

}  // namespace folvex
