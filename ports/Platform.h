#pragma once
// What the station asks of the operating system: the program's identity, special
// folders, the user, the clock, random numbers and the single-instance lock.
#include <cstdint>
#include <string>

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
};

}  // namespace folvex
