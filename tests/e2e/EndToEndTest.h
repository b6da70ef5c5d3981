#pragma once
// The fixture of the end-to-end tests: a home of the test's own (HOME, every XDG folder,
// a private runtime folder), a server folder with two users' inboxes, the station's
// program folder, and the real station started through the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/StationDriver.h"

namespace folvex::e2e {

inline constexpr const char* kVirtualScanner = "Folvex Virtual Scanner";
inline constexpr const char* kSaneTestDevice = "Noname frontend-tester (test:0)";

// The texts the window shows in each job state.
inline constexpr const char* kEmptyScanner = "Scanner is empty. Add Pages, Cancel or Close ScanJob";

class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest();
  ~EndToEndTest() override;

  // Scanners.ini with this source as the default (only SANE's test backend is configured)
  // and these [VirtualScanner] lines.
  void UseSource(const std::string& source, const std::string& virtualLines = "");
  // Starts the station; it is ready once the status line names the scanner.
  StationDriver& Launch();
  // File > Exit and the end of the station; the settings stay in the home.
  void ExitStation();

  // The inbox folder of a user on the server, and the PDF files in it.
  std::filesystem::path Inbox(const std::string& user) const;
  std::vector<std::string> PdfsIn(const std::filesystem::path& folder) const;
  std::filesystem::path Working() const { return home / ".local/share/FolvexTemp"; }
  // The station's debug log (one file a weekday).
  std::string Log() const;
  // The job commands that can be pressed: Start, Add Pages, Cancel Scan, Close Scan Job.
  std::vector<bool> JobCommands();

  static std::string ReadFile(const std::filesystem::path& path);
  static void WriteFile(const std::filesystem::path& path, const std::string& text);
  // What a command prints on its standard output.
  static std::string Output(const std::string& command);
  // pdfinfo's fields of a PDF ("Pages", "Title", ...).
  static std::map<std::string, std::string> PdfInfo(const std::filesystem::path& pdf);

  std::filesystem::path root;           // everything the test touches lies under here
  std::filesystem::path home;           // $HOME
  std::filesystem::path server;         // the server root that serverpath.txt names
  std::filesystem::path programFolder;  // the station's program folder
  std::unique_ptr<StationDriver> station;

 private:
  std::map<std::string, std::optional<std::string>> savedEnvironment_;
};

// The job states as JobCommands() gives them.
inline const std::vector<bool> kReady = {true, false, false, false};
inline const std::vector<bool> kOpen = {false, true, true, true};

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace folvex::e2e
