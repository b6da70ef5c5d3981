#pragma once
// The outside world as the station sees it: one set of ports for the whole run,
// installed by the program's main (or by a test) before the window loads.
#include "ports/Desktop.h"
#include "ports/FileSystem.h"
#include "ports/Imaging.h"
#include "ports/Log.h"
#include "ports/PageFiles.h"
#include "ports/Platform.h"
#include "ports/Printer.h"
#include "ports/ScannerLibrary.h"

namespace folvex {

struct PortSet {
  Platform* platform = nullptr;
  Desktop* desktop = nullptr;
  FileSystem* fs = nullptr;
  ScannerLibrary* twain = nullptr;
  Imaging* imaging = nullptr;      // the imaging control LEAD1
  Printer* printer = nullptr;      // the default printer
  PageFiles* pageFiles = nullptr;  // a job's page file and its PDF
  Log* log = nullptr;              // the debug log, for the adapters
};

PortSet& Ports();

// Installs a port set for its lifetime and restores the previous one afterwards.
class ScopedPorts {
 public:
  explicit ScopedPorts(const PortSet& ports) : previous_(Ports()) { Ports() = ports; }
  ~ScopedPorts() { Ports() = previous_; }
  ScopedPorts(const ScopedPorts&) = delete;
  ScopedPorts& operator=(const ScopedPorts&) = delete;

 private:
  PortSet previous_;
};

}  // namespace folvex
