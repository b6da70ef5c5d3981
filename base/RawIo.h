#pragma once
// Whole reads and writes on an open file descriptor, riding out interrupted calls.
#include <optional>
#include <string>

namespace folvex::base {

// False with errno set when reading failed.
bool ReadAll(int fd, std::string& out);
// False with errno set when writing failed.
bool WriteAll(int fd, const std::string& data);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace folvex::base
