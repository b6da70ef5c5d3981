#pragma once
// A station started on a temporary home with the real scanner library (its virtual
// scanner alone), a server root of its own and helpers for user folders and Setup.ini.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "scanner/library/TwainScannerLibrary.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {

class DestinationsTest : public StationTest {
 protected:
  DestinationsTest();

  // Runs start-up in a new window, as a new start of the program would.
  std::unique_ptr<frmScanner> Start();

  std::filesystem::path Working() const { return home / ".local/share/FolvexTemp"; }
  std::string Log() const;
  // Creates the folders named under parent (and parent itself).
  void MakeFolders(const std::filesystem::path& parent, std::initializer_list<std::string> names = {});
  // Writes the program folder's Setup.ini with these lines after [DEFAULTPATHS].
  void WriteSetupIni(const std::string& lines);
  std::filesystem::path UserSetupIni() const { return home / ".config/FolvexScan/Setup.ini"; }
  // A marker that only the shutdown removes.
  void PlaceShutdownMarker() { WriteFile(Working() / "Run.000", ""); }
  bool ShutdownRan() const { return !std::filesystem::exists(Working() / "Run.000"); }

  std::filesystem::path server;  // the server root serverpath.txt names
  scanner::library::TwainScannerLibrary scanners{desktop};

 private:
  std::unique_ptr<ScopedPorts> scoped_;
};

}  // namespace folvex::test
