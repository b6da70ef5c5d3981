#pragma once
// Whole reads and writes on an open file descriptor, riding out interrupted calls.
#include <string>

namespace folvex {

// False with errno set when reading failed.
bool ReadAll(int fd, std::string& out);
// False with errno set when writing failed.
bool WriteAll(int fd, const std::string& data);

}  // namespace folvex
