// The window's end, which every subsystem may ask for: the shutdown steps the window's
// constructor bound (app/), then the end of the program.
#include "window/frmScanner.h"

#include "ports/Ports.h"

namespace folvex {

void frmScanner::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  if (shutdown_ != nullptr) (this->*shutdown_)();
  Ports().desktop->EndProgram();
}

void frmScanner::EndAtOnce() {
  unloaded_ = true;
  Ports().desktop->EndProgram();
}

}  // namespace folvex
