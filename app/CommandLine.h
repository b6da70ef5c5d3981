#pragma once
// The station's command line: it opens the window when given nothing, and answers
// --help and --version without a display, so that an administrator can ask an
// installed station what it is without starting it.
#include <string>
#include <vector>

namespace folvex::app {

// Exit statuses of the station, as --help lists them.
inline constexpr int kExitWrongCommandLine = 2;
inline constexpr int kExitAlreadyRunning = 3;

struct CommandLineAnswer {
  bool startStation = true;  // nothing asked: open the window
  int exitStatus = 0;        // when the station does not start
  std::string out;           // for stdout
  std::string err;           // for stderr
};

// What the arguments after the program's name ask for.
CommandLineAnswer ReadCommandLine(const std::vector<std::string>& arguments);

}  // namespace folvex::app
