#pragma once
// The outside world as the station sees it: one set of ports for the whole run,
// installed by the program's composition root (or by a test) before the window loads.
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

// The port set installed last and still in place; one without ports before any.
const PortSet& Ports();

// Installs a copy of a port set for its lifetime and puts the previous one back
// afterwards. The composition root holds one for the run; a test holds its own.
class ScopedPorts {
 public:
  explicit ScopedPorts(const PortSet& ports);
  ~ScopedPorts();
  ScopedPorts(const ScopedPorts&) = delete;
  ScopedPorts& operator=(const ScopedPorts&) = delete;

 private:
  PortSet ports_;
  const PortSet* previous_;
};

}  // namespace folvex
