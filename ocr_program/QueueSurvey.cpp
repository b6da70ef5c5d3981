/*
 * Look lists the watch folder, makes a UserQueue for each visible subfolder and fills it in
 * LookAt, which sorts the entries into the marker, claimed images, waiting images and hidden
 * leftovers. A map of sightings, keyed by user and entry name, carries size, modification time,
 * first-seen time and page count from look to look; entries not met in a look are dropped at its
 * end. PagesOf answers 0 for a name with no sighting.
 */
#include "ocr_program/QueueSurvey.h"

#include <cstdio>

#include "base/Text.h"
#include "handoff/HandOff.h"
#include "ocr_program/Claim.h"
#include "pages/TiffHandle.h"

namespace folvex::ocr_program {

namespace {

constexpr std::chrono::seconds kSettleTime{1};

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Older(const WaitingImage& a, const WaitingImage& b) {
  if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec < b.modified.tv_sec;
  if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec < b.modified.tv_nsec;
  // Ties on time are broken by name so the order stays the same from look to look.
  return a.name < b.name;
}

// The claimed entry a hidden file of the service belongs to (its claim record, its
// unfinished document or their temporary files); none for any other name.
std::optional<std::string> ClaimOfHiddenFile(const std::string& name) {
  size_t start = name.find_first_not_of('.');
  // A name with no leading dot, or made of dots only, is not a hidden file of the service.
  if (start == 0 || start == std::string::npos) return std::nullopt;
  const std::string rest = name.substr(start);
  // Tries each prefix of rest that ends before a dot, longest first: for "a.b.c" it tries "a.b"
  // then "a".
  for (size_t dot = rest.rfind('.'); dot != std::string::npos && dot > 0; dot = rest.rfind('.', dot - 1)) {
    const std::string prefix = rest.substr(0, dot);
    if (ParseClaimName(prefix)) return prefix;
  }
  return std::nullopt;
}

}  // namespace

bool IsPageImage(const std::string& name) {
  return name.size() > 4 && name[0] != '.' && base::EndsWithIgnoreCase(name, ".tif");
}

QueueSurvey::QueueSurvey(std::chrono::seconds lease, ServiceClock clock) : lease_(lease), clock_(std::move(clock)) {}

std::vector<UserQueue> QueueSurvey::Look(const FolderHandle& watch) {
  // LookAt marks the sightings it meets; the erase at the end drops the rest, so a removed image's
  // count goes with it.
  for (auto& [key, sighting] : sightings_) sighting.seen = false;
  std::vector<UserQueue> queues;
  for (const FolderEntry& entry : watch.List()) {
    if (entry.name[0] == '.') continue;
    if (entry.kind != EntryKind::kFolder) {
      // A plain file straight in the watch folder is passed over silently (empty reason); links
      // and special files are logged once.
      RefuseOnce(watch.path() + "/" + entry.name,
                 entry.kind == EntryKind::kFile ? "" : "a queue folder that is not a folder");
      continue;
    }
    std::optional<FolderHandle> folder = watch.Child(entry.name);
    if (!folder) continue;  // replaced meanwhile
    queues.push_back(UserQueue{entry.name, std::move(*folder), std::nullopt, {}, {}, 0});
    LookAt(queues.back());
  }
  std::erase_if(sightings_, [](const auto& item) { return !item.second.seen; });
  return queues;
}

void QueueSurvey::LookAt(UserQueue& queue) {
  const auto now = clock_();
  // The service clock times settling; wall time goes to the lease checks, which compare against
  // file times.
  const time_t wallNow = std::time(nullptr);
  const std::vector<FolderEntry> entries = queue.folder.List();
  std::set<std::string> names;
  // Names are gathered first so that RemoveLeftOver can tell whether a hidden file's claim is
  // still in the folder.
  for (const FolderEntry& entry : entries) names.insert(entry.name);
  for (const FolderEntry& entry : entries) {
    if (entry.name[0] == '.') {
      if (entry.kind == EntryKind::kFile) RemoveLeftOver(queue, entry, names);
      continue;
    }
    const std::optional<ClaimName> claim = ParseClaimName(entry.name);
    // A claimed entry is judged by the image name it was claimed from, so a claimed TIFF still
    // passes the filter below.
    const std::string& imageName = claim ? claim->original : entry.name;
    const bool marker = !claim && base::EqualsIgnoreCase(entry.name, handoff::kQueueMarker);
    if (!IsPageImage(imageName) && !marker) continue;
    if (entry.kind != EntryKind::kFile) {
      RefuseOnce(queue.folder.path() + "/" + entry.name, "a link or special file in a queue folder");
      continue;
    }
    if (marker) {
      // Only the first marker in listing order is kept.
      if (!queue.marker) queue.marker = entry.name;
      continue;
    }
    Sighting& sighting = sightings_[queue.user + "/" + entry.name];
    // A new entry, or one whose size or time changed, starts settling again and loses its page
    // count: a growing image stays incomplete until two looks a second apart see it unchanged.
    if (sighting.size != entry.status.st_size || !SameTime(sighting.modified, entry.status.st_mtim) ||
        sighting.since == SteadyClock::time_point()) {
      sighting = Sighting{entry.status.st_size, entry.status.st_mtim, now, -1, true};
    }
    sighting.seen = true;
    // Claimed images count towards the queue's pages too, before the claim branch below.
    queue.pages += PagesOf(queue, entry.name);
    if (claim) {
      if (ClaimHasLapsed(queue.folder, entry.name, lease_, wallNow)) queue.lapsedClaims.push_back(entry.name);
      continue;
    }
    queue.images.push_back(
        WaitingImage{entry.name, entry.status.st_mtim, entry.status.st_size, now - sighting.since >= kSettleTime});
  }
  std::sort(queue.images.begin(), queue.images.end(), Older);
}

int QueueSurvey::PagesOf(const UserQueue& queue, const std::string& name) {
  const auto found = sightings_.find(queue.user + "/" + name);
  if (found == sightings_.end()) return 0;
  Sighting& sighting = found->second;
  // Counted once a sighting; a changed file had pages reset to -1 above and is opened again.
  if (sighting.pages < 0) {
    sighting.pages = 0;  // an image that cannot be read waits with no page to recognise
    const Descriptor file = queue.folder.OpenFile(name);
    if (file.valid()) {
      try {
        sighting.pages = pages::CountTiffPages(PathOfDescriptor(file.get()), false);
      } catch (const std::exception&) {
        // the count stays unknown; the image's own reading reports what is wrong with it
      }
    }
  }
  return sighting.pages;
}

void QueueSurvey::RefuseOnce(const std::string& path, const std::string& what) {
  // An empty reason logs nothing and is not remembered; refused_ is not cleared between looks, so
  // each path is logged once.
  if (what.empty() || !refused_.insert(path).second) return;
  std::fprintf(stderr, "folvex-ocr: %s: %s: refused and left alone\n", path.c_str(), what.c_str());
}

void QueueSurvey::RemoveLeftOver(const UserQueue& queue, const FolderEntry& entry, const std::set<std::string>& names) {
  // What a killed service left: its files go once their claim is gone and they have not
  // changed for the lease (so that a temporary file being written stays).
  const std::optional<std::string> claim = ClaimOfHiddenFile(entry.name);
  // A file whose claim is still in the folder belongs to work under way and stays.
  if (!claim || names.count(*claim)) return;
  // Whole seconds of wall time: with a 600 s lease a file changed 600 s ago stays and one changed
  // 601 s ago goes.
  if (std::time(nullptr) - entry.status.st_mtim.tv_sec <= lease_.count()) return;
  if (queue.folder.Remove(entry.name))
    std::fprintf(stderr, "folvex-ocr: %s/%s: left by a service that ended; removed\n", queue.folder.path().c_str(),
                 entry.name.c_str());
}

}  // namespace folvex::ocr_program
