/*
 * Writes a per-weekday debug log. The constructor fixes the file name from the program name and
 * the day of start, and the folder under the program folder. Entry filters each line by message
 * type, prunes the file of the coming day, then opens, appends one timestamped line and closes the
 * file again, so no descriptor stays open between lines. InitLog creates the folder and writes a
 * one-time banner. Every failure goes through ReportFailure, which shows only the first.
 */
#include "diagnostics/DebugLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/AppTitle.h"
#include "base/RawIo.h"
#include "base/StationError.h"
#include "base/Text.h"
#include "ports/Ports.h"

namespace folvex::diagnostics {

namespace {

using namespace std::chrono;

// Indexed by WeekdayNumber minus 1, so index 0 is Sunday, matching the C encoding of
// std::chrono::weekday.
const char* const kWeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

sys_days DateOf(const LocalDateTime& t) { return sys_days(year_month_day(year(t.year), month(t.month), day(t.day))); }

// Weekday of a date counted Sunday = 1 up to Saturday = 7.
int WeekdayNumber(sys_days date) { return static_cast<int>(weekday(date).c_encoding()) + 1; }

// For example, a Saturday has C encoding 6, giving number 7 and index 6, "Saturday".
std::string WeekdayName(sys_days date) { return kWeekdayNames[WeekdayNumber(date) - 1]; }

std::string TimeStamp(const LocalDateTime& t) {
  char buffer[32];
  // The fixed-width stamp has 19 characters; snprintf keeps any longer result within the 32-byte
  // buffer.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

}  // namespace

cDebug::cDebug() {
  try {
    Platform& platform = *Ports().platform;
    const std::string program = platform.ProgramName();
    // For example, a program "scan" started on a Monday writes "scan_Monday.log" for as long as
    // this object lives, even after midnight.
    fileName_ = program + "_" + WeekdayName(DateOf(platform.Now())) + ".log";
    path_ = platform.ProgramFolder() + "/" + program + " Log Files";
    applicationName_ = program;
    applicationVersion_ = base::VersionText(platform.Version());
  } catch (...) {
    // Shown as "cDebug.Class_Initialize.1: <description>".
    ReportFailure("Class_Initialize", 1);
  }
}

void cDebug::ReportFailure(const std::string& operation, int statement) {
  const base::ErrorReport error = base::DescribeCurrentException();
  // A log that cannot be written fails at every line: one box tells it, and the log
  // goes on quietly (each later line is still tried, so a log folder that becomes
  // writable again is used again). Marked before the box, since lines logged while the
  // box waits fail too.
  if (failureShown_) return;
  failureShown_ = true;
  ErrorMsg("cDebug." + operation + "." + std::to_string(statement) + ": " + error.description);
}

void cDebug::ErrorMsg(const std::string& text) {
  int statement = 1;
  try {
    // statement tracks which call failed, so the fallback box can name it.
    Ports().desktop->SetMousePointer(MousePointer::Default);
    statement = 2;
    Ports().desktop->MsgBox(text, vbOKOnly + vbExclamation, base::kAppTitle);
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    try {
      Ports().desktop->MsgBox("cDebug.ErrorMsg." + std::to_string(statement) + ": " + error.description, vbOKOnly,
                              base::kAppTitle);
    } catch (...) {
      // Nothing is left to show the failure with.
    }
  }
}

void cDebug::InitLog() {
  int statement = 1;
  try {
    CreateFolder(path_);
    statement = 2;
    // The banner is written at most once per object. Its lines have message type 3, so they pass
    // the level filter only while LogLevelEntry is 3 or more.
    if (headerPending_) {
      Entry(3, "\r");
      Entry(3, std::string(62, '-'));
      Entry(3, "-                      Initialized Logging                   -");
      Entry(3, std::string(62, '-'));
      headerPending_ = false;
    }
  } catch (...) {
    ReportFailure("InitLog", statement);
  }
}

void cDebug::Entry(int16_t nMessageType, const std::string& sLog) {
  // Only types from 1 up to logLevelEntry_ are written; with the default of 15, types 1 to 15 pass
  // and 0 or negative types never do.
  if (nMessageType < 1 || nMessageType > logLevelEntry_) return;
  int statement = 1;
  int fd = -1;
  try {
    DeleteOldLogFile();
    statement = 2;
    const std::string file = path_ + "/" + fileName_;
    // The file is opened in append mode for each line, so every write lands at its end. The 0666
    // mode is narrowed by the process umask.
    fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw base::ErrorFromErrno(errno, file);
    statement = 3;
    std::string line = TimeStamp(Ports().platform->Now()) + "   " + applicationName_ + " " + applicationVersion_;
    // A blank user name or instance id adds no column, so the line reads "<stamp>   <name>
    // <version>   [user]   [instance]   <text>" with CRLF.
    line = AddToLog(line, userName_);
    line = AddToLog(line, applicationInstanceId_);
    line += "   " + sLog + "\r\n";
    statement = 4;
    if (!base::WriteAll(fd, line)) throw base::ErrorFromErrno(errno);
    statement = 5;
    const int closed = close(fd);
    // fd is cleared before the close result is checked, so the catch never closes it a second
    // time.
    fd = -1;
    if (closed != 0) throw base::ErrorFromErrno(errno);
  } catch (...) {
    if (fd >= 0) close(fd);
    ReportFailure("Entry", statement);
  }
}

std::string cDebug::AddToLog(const std::string& line, const std::string& field) {
  if (base::Trim(field).empty()) return line;
  return line + "   " + field;
}

void cDebug::DeleteOldLogFile() {
  int statement = 1;
  try {
    const sys_days today = DateOf(Ports().platform->Now());
    const std::string prefix = path_ + "/" + Ports().platform->ProgramName() + "_";
    // A station that runs for days comes round to the weekday of the file it writes
    // to; that file is never deleted under it.
    const std::string current = path_ + "/" + fileName_;
    const auto deleteDay = [&](sys_days date) {
      const std::string file = prefix + WeekdayName(date) + ".log";
      if (file != current) DeleteFile(file);
    };
    statement = 2;
    // Number 6 is Friday (Sunday = 1). On Friday the coming Monday's file is deleted as well,
    // besides Saturday's, so a station idle over the weekend starts Monday on a fresh file.
    if (WeekdayNumber(today) == 6) {
      deleteDay(today + days(3));
      statement = 3;
    }
    deleteDay(today + days(1));
  } catch (...) {
    ReportFailure("DeleteOldLogFile", statement);
  }
}

void cDebug::DeleteFile(const std::string& path) {
  try {
    FileSystem& fs = *Ports().fs;
    if (fs.FileExists(path)) fs.DeleteFile(path);
  } catch (...) {
    ReportFailure("DeleteFile", 1);
  }
}

bool cDebug::CreateFolder(const std::string& path) {
  try {
    FileSystem& fs = *Ports().fs;
    // True only when this call created the folder; an existing folder gives false.
    if (fs.FolderExists(path)) return false;
    fs.CreateFolder(path);
    return true;
  } catch (...) {
    ReportFailure("CreateFolder", 1);
    return false;
  }
}

void cDebug::SetFileName(const std::string& sNewFileName) {
  if (!base::Trim(fileName_).empty()) fileName_ = sNewFileName;
}

void cDebug::SetPath(const std::string& sNewPath) {
  // Nothing changes while no path is set; otherwise the new folder is created at once, with a
  // failure going through ReportFailure.
  if (base::Trim(path_).empty()) return;
  path_ = sNewPath;
  CreateFolder(path_);
}

void cDebug::SetApplicationName(const std::string& sNewApplicationName) {
  if (!base::Trim(applicationName_).empty()) applicationName_ = sNewApplicationName;
}

void cDebug::SetApplicationVersion(const std::string& sNewApplicationVersion) {
  if (!base::Trim(applicationVersion_).empty()) applicationVersion_ = sNewApplicationVersion;
}

void cDebug::SetApplicationInstanceID(const std::string& sNewApplicationInstanceID) {
  if (!base::Trim(applicationName_).empty()) applicationInstanceId_ = sNewApplicationInstanceID;
}

}  // namespace folvex::diagnostics
