#pragma once
// Whether a program is running, from the platform's list of running processes.
#include <cstdint>
#include <string>

namespace folvex {

// True when a running process's executable path or first argument contains text,
// ignoring letter case. Every process is looked at; failures are reported.
bool ProgramLoaded(const std::string& text);
// The platform id of the running system (PlatformFamily); 0 when it cannot be read.
int32_t getVersion();

}  // namespace folvex
