#pragma once
// One look at the users' queue folders under the watch folder, as the service needs it
// to choose its next image: which images are complete (size and modification time
// unchanged across two looks at least a second apart), which claims lapsed, whether a
// queue's marker is there, and the pages waiting. Page counts are kept from look to look
// by the image's name, size and time, so that a look opens only new or changed files.
// Links and special files are never opened; each is named once in the log.
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ocr_program/FolderHandle.h"

namespace folvex::ocr_program {

using SteadyClock = std::chrono::steady_clock;
using ServiceClock = std::function<SteadyClock::time_point()>;

struct WaitingImage {
  std::string name;
  struct timespec modified {};
  off_t size = 0;
  bool complete = false;  // unchanged since a look at least a second ago
};

struct UserQueue {
  std::string user;  // the queue folder's name
  FolderHandle folder;
  std::optional<std::string> marker;  // "message.msg" in the letter case found
  std::vector<WaitingImage> images;   // not claimed, oldest first
  std::vector<std::string> lapsedClaims;
  long pages = 0;  // of its images, the claimed ones included
};

class QueueSurvey {
 public:
  QueueSurvey(std::chrono::seconds lease, ServiceClock clock);

  // Looks at every queue folder of the watch folder.
  std::vector<UserQueue> Look(const FolderHandle& watch);
  // The page count of an image as the last look saw it (0 when it cannot be read).
  int PagesOf(const UserQueue& queue, const std::string& name);

 private:
  struct Sighting {
    off_t size = 0;
    struct timespec modified {};
    SteadyClock::time_point since;  // when this size and time were first seen
    int pages = -1;                 // not counted yet
    bool seen = false;              // in the look under way
  };

  void LookAt(UserQueue& queue);
  void RefuseOnce(const std::string& path, const std::string& what);
  void RemoveLeftOver(const UserQueue& queue, const FolderEntry& entry, const std::set<std::string>& names);

  std::chrono::seconds lease_;
  ServiceClock clock_;
  std::map<std::string, Sighting> sightings_;  // by "<user>/<name>"
  std::set<std::string> refused_;              // named in the log already
};

bool IsPageImage(const std::string& name);

}  // namespace folvex::ocr_program
