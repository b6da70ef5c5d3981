#pragma once
// The debug log: one line per Entry, appended to a day file named after the program
// and the weekday. Before each written line the coming day's file is deleted (never
// the file the log writes to), so seven day files rotate by themselves. The log never
// passes a failure on: it shows the first one in its own message box and returns; later
// failures of the same log are not shown (a log folder that cannot be written would
// otherwise open a box for every line).
#include <cstdint>
#include <string>

namespace folvex::diagnostics {

class cDebug {
 public:
  cDebug();  // Class_Initialize

  void InitLog();
  void Entry(int16_t nMessageType, const std::string& sLog);

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& sNewFileName);
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& sNewPath);
  const std::string& ApplicationName() const { return applicationName_; }
  void SetApplicationName(const std::string& sNewApplicationName);
  const std::string& ApplicationVersion() const { return applicationVersion_; }
  void SetApplicationVersion(const std::string& sNewApplicationVersion);
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& sNewUserName) { userName_ = sNewUserName; }
  bool DebugPrint() const { return debugPrint_; }
  void SetDebugPrint(bool bTurnOnDebugPrint) { debugPrint_ = bTurnOnDebugPrint; }
  int16_t LogLevelEntry() const { return logLevelEntry_; }
  void SetLogLevelEntry(int16_t nNewEntryLevel) { logLevelEntry_ = nNewEntryLevel; }
  const std::string& ApplicationInstanceID() const { return applicationInstanceId_; }
  void SetApplicationInstanceID(const std::string& sNewApplicationInstanceID);

 private:
  static std::string AddToLog(const std::string& line, const std::string& field);
  void DeleteOldLogFile();
  void DeleteFile(const std::string& path);
  bool CreateFolder(const std::string& path);
  void ErrorMsg(const std::string& text);
  // Reports a failure of operation at statement as "cDebug.<operation>.<n>: <text>".
  void ReportFailure(const std::string& operation, int statement);

  std::string fileName_;
  std::string path_;
  std::string applicationName_;
  std::string applicationVersion_;
  std::string userName_;
  bool debugPrint_ = true;
  int16_t logLevelEntry_ = 15;
  std::string applicationInstanceId_;
  bool headerPending_ = true;
  bool failureShown_ = false;
};

}  // namespace folvex::diagnostics
