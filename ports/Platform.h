#pragma once
// What the station asks of the operating system: the program's identity, special
// folders, the user, the clock, random numbers, the single-instance lock, the list of
// running programs and starting a program.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace folvex {

struct ProgramVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

// Local calendar time.
struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Folder identifiers the station asks for.
enum SpecialFolderId : int32_t {
  kFolderDocuments = 5,
  kFolderApplicationData = 26,
};

// Platform families, as getVersion answers them.
enum PlatformFamily : int32_t {
  kPlatformUnknown = 0,       // the running programs cannot be listed
  kPlatformProcessPaths = 2,  // each running process can be asked for its executable's path
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::string ProgramFolder() = 0;  // folder of the running executable
  virtual std::string ProgramName() = 0;    // executable file name without extension
  virtual ProgramVersion Version() = 0;

  // Path of a special folder, or empty text when the platform cannot give it.
  virtual std::string SpecialFolderPath(int32_t folderId) = 0;
  virtual std::string UserName() = 0;
  virtual std::string HomeFolder() = 0;

  virtual LocalDateTime Now() = 0;
  // Time of day in seconds since local midnight, with fractions.
  virtual double SecondsSinceMidnight() = 0;

  virtual void Randomize(double seed) = 0;
  // Uniform random fraction in [0, 1).
  virtual double Rnd() = 0;

  // Takes the per-user single-instance lock for the life of the process. False when
  // another running copy holds it. Calling it again in the holding process answers true.
  virtual bool AcquireSingleInstance() = 0;

  // The platform id: the PlatformFamily of this platform's process list.
  virtual int32_t PlatformId() = 0;
  // Calls visit with the names of every running process that can be read: its
  // executable's path, then its first argument. A process that cannot be read is
  // skipped, and so is one started with "serve" as its first argument (the OCR service,
  // the local OCR program's executable run as a service); throws StationError when there
  // is no process list at all.
  virtual void ListRunningPrograms(const std::function<void(std::string_view name)>& visit) = 0;
  // Starts the program file without arguments in the background and returns at once;
  // nothing of the started program is kept. Throws StationError when it cannot start.
  virtual void StartProgram(const std::string& path) = 0;
};

}  // namespace folvex
