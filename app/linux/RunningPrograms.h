#pragma once
// The running programs as /proc shows them: each process's executable path, its first
// argument, and the script it runs when it is an interpreter started by a "#!" file. A process whose executable cannot
// be read (another user's, a kernel thread, one that has ended) is skipped, and so is the OCR service ("<program> serve
// ..."), which runs the local OCR program's executable but is not that program.
//
// The walk runs once a second, and opening a process's arguments costs more than the
// rest of the walk. A process's first argument is therefore read again only while the
// process is new to the list (its arguments show only once its start is complete, and a
// program may rename itself as it starts) and whenever its executable changes; the same
// process is told apart from a later one with the same id by the inode of its /proc
// folder.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace folvex {

class RunningPrograms {
 public:
  // Calls visit with the executable path, then the first argument (when it has one), then
  // the script it runs (when it runs one), of every running process that can be read. Throws StationError when /proc
  // cannot be read.
  void Visit(const std::function<void(std::string_view name)>& visit);

 private:
  struct Known {
    ino_t inode = 0;
    std::string executable;
    std::string argument;
    std::string script;
    bool service = false;
    std::chrono::steady_clock::time_point firstSeen;
    uint64_t walk = 0;
  };
  std::unordered_map<pid_t, Known> known_;
  uint64_t walks_ = 0;
};

}  // namespace folvex
