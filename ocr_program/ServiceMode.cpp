#include "ocr_program/ServiceMode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "base/RawIo.h"
#include "base/Text.h"
#include "handoff/HandOff.h"
#include "ocr_program/JobDelivery.h"
#include "ocr_program/OfficeFolders.h"
#include "ocr_program/SearchablePdf.h"
#include "ocr_program/WorkListName.h"
#include "pages/TiffHandle.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program {

namespace {

constexpr int kTriesOfADamagedImage = 3;
// The waits after the first and the second failed try: three tries over about a minute.
constexpr std::chrono::seconds kDamagedWaits[] = {std::chrono::seconds(20), std::chrono::seconds(40)};
constexpr std::chrono::seconds kFirstDeliveryWait{5};
constexpr std::chrono::seconds kLongestDeliveryWait{300};
// A marker that came before its image is left this long while the queue is empty.
constexpr std::chrono::seconds kMarkerGrace{10};
// Rights of a queue folder made for a user: the stations write into it as members of
// the folder's group, which new entries keep (set-group-ID).
constexpr mode_t kQueueFolderMode = 02770;
constexpr mode_t kServerFolderMode = 02775;

// Which documents of an image were delivered while it could not be delivered whole.
std::string DeliveredRecordName(const std::string& image) { return "." + image + ".delivered"; }

// A listed image given to services that all stopped while they worked on it (each
// killed by it, it may be) is kept as failed rather than given out again.
constexpr long long kMostDeliveries = 3;
// While Redis cannot be reached, it is asked again after this long.
constexpr std::chrono::seconds kRedisRetry{10};

// This service in the work list's group: a process of a boot of a computer, so that a
// later process under the same number (a container restarted) is another service.
std::string ConsumerName(const ClaimHolder& self) {
  return self.host + "/" + self.bootId + "/" + std::to_string(self.startTime) + "/" + std::to_string(self.pid);
}

// The title of a queued image's document: its name without ".tif"; none for the name
// the station gives an untitled job.
std::string TitleOf(const std::string& image) {
  const std::string stem = image.substr(0, image.size() - 4);
  return base::StartsWithIgnoreCase(stem, handoff::kRemoteOcrImageStem) ? "" : stem;
}

std::string Replaced(std::string text, const std::string& what, const std::string& by) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

bool SameFile(off_t size, const struct timespec& modified, const struct stat& status) {
  return size == status.st_size && modified.tv_sec == status.st_mtim.tv_sec &&
         modified.tv_nsec == status.st_mtim.tv_nsec;
}

// The entry of folder called name as a folder of its own, letter case ignored.
std::optional<FolderHandle> ChildIgnoringCase(const FolderHandle& folder, const std::string& name) {
  for (const FolderEntry& entry : folder.List())
    if (entry.kind == EntryKind::kFolder && base::EqualsIgnoreCase(entry.name, name)) return folder.Child(entry.name);
  return std::nullopt;
}

// Holds an exclusive lock on a file of a folder for its life (none when it cannot be had).
class FileLock {
 public:
  FileLock(const FolderHandle& folder, const std::string& name)
      : fd_(::openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0664)) {
    if (fd_.valid()) ::flock(fd_.get(), LOCK_EX);
  }

 private:
  Descriptor fd_;
};

}  // namespace

ServiceMode::ServiceMode(ServiceSettings settings, ServiceClock clock)
    : settings_(std::move(settings)),
      clock_(std::move(clock)),
      survey_(settings_.lease, clock_),
      metrics_(settings_.metricsFile) {
  if (settings_.watchFolder.empty()) settings_.watchFolder = settings_.root + "/OcrQueue";
  const std::string code = InstalledLanguage(settings_.language);
  if (code.empty()) throw RecognitionError("no recognition for the language '" + settings_.language + "'");
  recognisers_ = std::make_unique<Recognisers>(code);
  if (settings_.redis) {
    const std::optional<FolderHandle> root = FolderHandle::Open(settings_.root);
    const std::optional<FolderHandle> manager = root ? root->Child("Manager", kServerFolderMode) : std::nullopt;
    if (!manager) throw std::runtime_error("the folder " + settings_.root + "/Manager cannot be opened or made");
    workList_ = std::make_unique<RedisWorkQueue>(
        *settings_.redis, WorkListName(*manager, settings_.root, settings_.watchFolder), ConsumerName(ThisProcess()));
  }
  std::error_code error;
  if (!fs::exists(fs::symlink_status(settings_.watchFolder, error))) {
    // A watch folder that cannot be made holds no queue: the service looks again every poll.
    fs::create_directories(settings_.watchFolder, error);
    fs::permissions(settings_.watchFolder, static_cast<fs::perms>(kServerFolderMode), error);
  }
}

ServiceMode::~ServiceMode() = default;

int ServiceMode::Run(std::chrono::milliseconds poll, const std::atomic<bool>* stop) {
  stop_ = stop;
  while (!(stop && stop->load(std::memory_order_relaxed))) {
    TakeQueuedImages();
    std::this_thread::sleep_for(poll);
  }
  return 0;
}

std::vector<UserQueue> ServiceMode::Look() {
  const auto started = SteadyClock::now();
  const std::optional<FolderHandle> watch = FolderHandle::Open(settings_.watchFolder);
  if (!watch) return {};
  std::vector<UserQueue> queues = survey_.Look(*watch);
  long pages = 0;
  for (const UserQueue& queue : queues) pages += queue.pages;
  metrics_.Looked(pages, std::chrono::duration<double>(SteadyClock::now() - started).count());
  Publish(pages);
  return queues;
}

long ServiceMode::PagesWaiting() {
  long pages = 0;
  for (const UserQueue& queue : Look()) pages += queue.pages;
  return pages;
}

void ServiceMode::UpdateWatchPath() { PagesWaiting(); }

int ServiceMode::TakeQueuedImages() {
  if (const std::optional<FolderHandle> watch = FolderHandle::Open(settings_.watchFolder)) MakeQueueFolders(*watch);
  int taken = 0;
  if (workList_ && clock_() >= askRedisAgain_ && TakeListedImages(taken)) return taken;
  std::set<std::string> passedOver;  // taken by another service first, or not to be taken
  // A stop ends the work between two images: one being worked on is finished.
  while (!(stop_ && stop_->load(std::memory_order_relaxed))) {
    std::vector<UserQueue> queues = Look();
    std::optional<NextImage> next = ChooseNext(queues);
    while (next && passedOver.count(next->queue->user + "/" + next->name)) {
      // Passed over once already in this call: the next one in turn is chosen.
      next->queue->lapsedClaims.erase(
          std::remove(next->queue->lapsedClaims.begin(), next->queue->lapsedClaims.end(), next->name),
          next->queue->lapsedClaims.end());
      std::erase_if(next->queue->images, [&](const WaitingImage& image) { return image.name == next->name; });
      next = ChooseNext(queues);
    }
    if (!next) {
      for (const UserQueue& queue : queues) TidyMarker(queue);
      return taken;
    }
    passedOver.insert(next->queue->user + "/" + next->name);
    if (TakeAndWork(*next)) ++taken;  // else another service took it first
  }
  return taken;
}

bool ServiceMode::TakeAndWork(const NextImage& next, const WorkItem* listed) {
  // The marker of a queue whose image was taken goes as soon as the queue is empty.
  if (next.queue->marker) markers_.insert_or_assign(next.queue->user, std::make_pair(clock_(), true));
  std::optional<ImageClaim> claim = TakeImage(next.queue->folder, next.name);
  if (!claim) return false;
  lastUser_ = next.queue->user;
  if (listed && listed->deliveries > kMostDeliveries)
    KeepAsFailed(*next.queue, *claim,
                 std::to_string(listed->deliveries - 1) + " services stopped while they worked on it");
  else
    Work(*next.queue, std::move(*claim), listed);
  return true;
}

bool ServiceMode::TakeListedImages(int& taken) {
  try {
    if (workListDown_ || !workListSeen_) {
      workList_->ForgetIdleServices(settings_.lease);
      if (workListDown_)
        std::fprintf(stderr, "folvex-ocr: Redis answers again: the images are chosen through its work list\n");
      workListDown_ = false;
      workListSeen_ = true;
    }
    // A stop ends the work between two images, as with the folder claims.
    while (!(stop_ && stop_->load(std::memory_order_relaxed))) {
      std::vector<UserQueue> queues = Look();
      OfferReady(queues);
      std::optional<WorkItem> item = TakeOverLapsed(queues);
      if (!item) item = workList_->Next(settings_.lease);
      if (!item) {
        for (const UserQueue& queue : queues) TidyMarker(queue);
        return true;
      }
      const std::optional<NextImage> next = Find(queues, *item);
      if (next && TakeAndWork(*next, &*item)) ++taken;
      workList_->Done(*item);
    }
    return true;
  } catch (const RedisError& e) {
    if (!workListDown_)
      std::fprintf(stderr, "folvex-ocr: %s; the images are chosen by the folder claims until it answers\n", e.what());
    workListDown_ = true;
    // A server that does not answer costs a time-out at each try: asked again only later.
    askRedisAgain_ = clock_() + kRedisRetry;
    return false;
  }
}

void ServiceMode::OfferReady(const std::vector<UserQueue>& queues) {
  for (const UserQueue& queue : queues) {
    std::vector<std::string> names;
    for (const std::string& claim : queue.lapsedClaims)
      if (const std::optional<ClaimName> parts = ParseClaimName(claim)) names.push_back(parts->original);
    for (const WaitingImage& image : queue.images)
      if (Ready(queue, image)) names.push_back(image.name);
    workList_->Offer(queue.user, names);
  }
}

std::optional<WorkItem> ServiceMode::TakeOverLapsed(const std::vector<UserQueue>& queues) {
  for (const UserQueue& queue : queues)
    for (const std::string& claim : queue.lapsedClaims)
      if (const std::optional<ClaimName> parts = ParseClaimName(claim))
        if (std::optional<WorkItem> item = workList_->TakeOver(queue.user, parts->original)) return item;
  return std::nullopt;
}

std::optional<ServiceMode::NextImage> ServiceMode::Find(std::vector<UserQueue>& queues, const WorkItem& item) {
  const auto queue =
      std::find_if(queues.begin(), queues.end(), [&](const UserQueue& q) { return q.user == item.user; });
  if (queue == queues.end()) return std::nullopt;
  for (const std::string& claim : queue->lapsedClaims) {
    const std::optional<ClaimName> parts = ParseClaimName(claim);
    if (parts && parts->original == item.image) return NextImage{&*queue, claim};
  }
  // The service that listed the image saw it complete; this one may not have looked
  // twice yet.
  for (const WaitingImage& image : queue->images)
    if (image.name == item.image && Due(*queue, image)) return NextImage{&*queue, image.name};
  return std::nullopt;
}

void ServiceMode::MakeQueueFolders(const FolderHandle& watch) {
  const std::optional<FolderHandle> inboxes = FolderHandle::Open(settings_.root + "/FilesToArchive");
  if (!inboxes) return;
  const std::vector<FolderEntry> queues = watch.List();
  for (const FolderEntry& inbox : inboxes->List()) {
    if (inbox.kind != EntryKind::kFolder || inbox.name[0] == '.') continue;
    const bool hasQueue = std::any_of(queues.begin(), queues.end(), [&](const FolderEntry& queue) {
      return base::EqualsIgnoreCase(queue.name, inbox.name);
    });
    if (hasQueue) continue;
    if (watch.Child(inbox.name, kQueueFolderMode))
      std::fprintf(stderr, "folvex-ocr: %s/%s: queue folder made for the user's inbox\n", watch.path().c_str(),
                   inbox.name.c_str());
  }
}

std::optional<ServiceMode::NextImage> ServiceMode::ChooseNext(std::vector<UserQueue>& queues) {
  for (UserQueue& queue : queues)
    if (!queue.lapsedClaims.empty()) return NextImage{&queue, queue.lapsedClaims.front()};
  if (queues.empty()) return std::nullopt;
  // The user after the one served last, in the order of the queue folders' names.
  const auto after = std::find_if(queues.begin(), queues.end(), [&](const UserQueue& q) { return q.user > lastUser_; });
  const size_t start = static_cast<size_t>(after - queues.begin());
  for (size_t k = 0; k < queues.size(); ++k) {
    UserQueue& queue = queues[(start + k) % queues.size()];
    for (const WaitingImage& image : queue.images)
      if (Ready(queue, image)) return NextImage{&queue, image.name};
  }
  return std::nullopt;
}

bool ServiceMode::Ready(const UserQueue& queue, const WaitingImage& image) const {
  return image.complete && Due(queue, image);
}

bool ServiceMode::Due(const UserQueue& queue, const WaitingImage& image) const {
  if (!queue.marker) return false;
  const auto retry = retries_.find(queue.user + "/" + image.name);
  if (retry == retries_.end()) return true;
  const bool sameFile = retry->second.size == image.size && retry->second.modified.tv_sec == image.modified.tv_sec &&
                        retry->second.modified.tv_nsec == image.modified.tv_nsec;
  // A file copied anew is tried at once.
  return !sameFile || clock_() >= retry->second.notBefore;
}

void ServiceMode::Work(UserQueue& queue, ImageClaim claim, const WorkItem* listed) {
  const auto started = SteadyClock::now();
  const auto beat = std::max(std::chrono::milliseconds(250),
                             std::chrono::duration_cast<std::chrono::milliseconds>(settings_.lease) / 4);
  // A listed image's entry is renewed with the claim, so that no other service takes it
  // over while this one works (the connection is not used otherwise meanwhile).
  const auto renewEntry = [this, listed] {
    try {
      workList_->Renew(*listed);
    } catch (const RedisError&) {
      // Redis away: the claim's own heartbeat keeps the image this service's
    }
  };
  const Heartbeat heartbeat(queue.folder, RecordName(claim.claimed), beat,
                            listed ? std::function<void()>(renewEntry) : std::function<void()>());
  const Delivery delivery = Deliver(queue, claim);
  if (delivery.outcome != Outcome::kDelivered) {
    TryLater(queue, claim, delivery.outcome, delivery.reason);
    return;
  }
  Acknowledge(queue, claim);
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
  if (delivery.line.empty()) {
    std::fprintf(stderr, "folvex-ocr: %s/%s: delivered as %s before its service ended; the image is removed\n",
                 queue.user.c_str(), claim.original.c_str(), claim.delivered.c_str());
    return;
  }
  metrics_.Delivered(delivery.documents, delivery.pages, seconds);
  std::fprintf(stderr, "folvex-ocr: %s/%s (%.1f s, %s)\n", queue.user.c_str(), delivery.line.c_str(), seconds,
               delivery.inbox.c_str());
}

ServiceMode::Delivery ServiceMode::NotDone(Outcome outcome, std::string reason) {
  Delivery delivery;
  delivery.outcome = outcome;
  delivery.reason = std::move(reason);
  return delivery;
}

ServiceMode::Delivery ServiceMode::Deliver(UserQueue& queue, ImageClaim& claim) {
  const std::string users = settings_.root + "/FilesToArchive";
  const std::optional<FolderHandle> inboxes = FolderHandle::Open(users);
  const std::optional<FolderHandle> inbox = inboxes ? ChildIgnoringCase(*inboxes, queue.user) : std::nullopt;
  if (!inbox) return NotDone(Outcome::kNotDelivered, "the user '" + queue.user + "' has no inbox folder in " + users);
  // Delivered before the service that did it ended (the last document names the whole
  // job, its documents going in in order): only the image is left to remove.
  if (!claim.delivered.empty() && inbox->StatusOf(claim.delivered)) return NotDone(Outcome::kDelivered, "");

  const Descriptor image = queue.folder.OpenFile(claim.claimed);
  if (!image.valid())
    return NotDone(Outcome::kDamaged, std::string("the image cannot be opened: ") + std::strerror(errno));
  const std::string imagePath = PathOfDescriptor(image.get());
  // The documents are made in the queue folder as opened, whatever its path names now.
  const std::string queuePath = PathOfDescriptor(queue.folder.fd());
  const auto documentName = [&](int n) { return UnfinishedDocumentName(claim.claimed, n + 1); };
  // Kept under the image's own name until the image is delivered whole: an image that
  // failed halfway delivers only the documents not yet delivered when it is tried again.
  const std::string recordName = DeliveredRecordName(claim.original);
  const auto asTheUserNamesIt = [&](const std::string& text) {
    return Replaced(Replaced(text, imagePath, claim.original), queuePath, queue.folder.path());
  };
  PdfRequest request;
  request.pageFiles = {imagePath};
  request.title = TitleOf(claim.original);
  request.autoRotate = true;
  request.removeBlankPages = settings_.removeBlankPages;
  JobDocuments documents;
  const auto removeDocuments = [&] {
    for (size_t n = 0; n < documents.paths.size(); ++n) queue.folder.Remove(documentName(static_cast<int>(n)));
  };
  try {
    pages::CountTiffPages(imagePath, true);  // whole, before recognition takes its time
    documents = WriteSearchablePdf(request, *recognisers_, [&](int n) { return queuePath + "/" + documentName(n); });
  } catch (const std::exception& e) {
    return NotDone(Outcome::kDamaged, asTheUserNamesIt(e.what()));
  }
  std::vector<std::string> names;
  try {
    names = DeliverDocuments(documents, PathOfDescriptor(inbox->fd()), request.title, queuePath + "/" + recordName);
  } catch (const std::exception& e) {
    removeDocuments();
    return NotDone(Outcome::kNotDelivered,
                   "the documents cannot be delivered into " + inbox->path() + ": " + asTheUserNamesIt(e.what()));
  }
  removeDocuments();
  queue.folder.Remove(recordName);
  claim.delivered = names.empty() ? "" : names.back();
  RecordDelivery(queue.folder, claim);
  return {Outcome::kDelivered,
          "",
          documents.Pages(),
          inbox->path(),
          static_cast<int>(names.size()),
          DeliveredLine(claim.original, names, documents, queue.user)};
}

void ServiceMode::Acknowledge(const UserQueue& queue, const ImageClaim& claim) {
  queue.folder.Remove(claim.claimed);
  DropRecord(queue.folder, claim);
  retries_.erase(queue.user + "/" + claim.original);
}

void ServiceMode::TryLater(UserQueue& queue, const ImageClaim& claim, Outcome outcome, const std::string& reason) {
  const std::string key = queue.user + "/" + claim.original;
  const std::optional<struct stat> status = queue.folder.StatusOf(claim.claimed);
  Retry& retry = retries_[key];
  if (status && !SameFile(retry.size, retry.modified, *status)) retry = Retry{0, {}, status->st_size, status->st_mtim};
  ++retry.tries;
  if (outcome == Outcome::kDamaged && retry.tries >= kTriesOfADamagedImage) {
    KeepAsFailed(queue, claim, reason);
    retries_.erase(key);
    return;
  }
  std::chrono::seconds wait = kFirstDeliveryWait;
  if (outcome == Outcome::kDamaged) {
    wait = kDamagedWaits[retry.tries - 1];
  } else {
    for (int k = 1; k < retry.tries && wait < kLongestDeliveryWait; ++k) wait *= 2;
    wait = std::min(wait, kLongestDeliveryWait);
  }
  retry.notBefore = clock_() + wait;
  ReleaseImage(queue.folder, claim);
  metrics_.Retried();
  std::fprintf(stderr, "folvex-ocr: %s/%s: %s; kept queued, tried again in %lld s (try %d)\n", queue.user.c_str(),
               claim.original.c_str(), reason.c_str(), static_cast<long long>(wait.count()), retry.tries + 1);
}

void ServiceMode::KeepAsFailed(const UserQueue& queue, const ImageClaim& claim, const std::string& reason) {
  std::optional<FolderHandle> errors;
  if (const std::optional<FolderHandle> root = FolderHandle::Open(settings_.root))
    if (const std::optional<FolderHandle> manager = root->Child("Manager", kServerFolderMode))
      if (const std::optional<FolderHandle> all = manager->Child("OcrErrors", kServerFolderMode))
        errors = all->Child(queue.user, kServerFolderMode);
  const FolderHandle* keptIn = nullptr;
  std::string kept;
  for (int k = 0; errors && k < 1000 && !keptIn; ++k) {
    kept = k == 0 ? claim.original : std::to_string(k) + "-" + claim.original;
    if (queue.folder.Rename(claim.claimed, *errors, kept, false))
      keptIn = &*errors;
    else if (errno != EEXIST)
      break;
  }
  if (!keptIn) {
    // No error folder, or one on another file system: the image stays in the queue
    // under a name no service takes.
    kept = claim.original + ".failed";
    if (queue.folder.Rename(claim.claimed, queue.folder, kept, false)) keptIn = &queue.folder;
  }
  DropRecord(queue.folder, claim);
  // The next image queued under this name is another job: none of its documents counts
  // as delivered. The note names those of this one that were.
  queue.folder.Remove(DeliveredRecordName(claim.original));
  metrics_.Failed();
  if (!keptIn) {
    std::fprintf(stderr, "folvex-ocr: %s/%s: %s; the image cannot be moved aside\n", queue.user.c_str(),
                 claim.original.c_str(), reason.c_str());
    return;
  }
  keptIn->WriteFile(kept + ".txt", claim.original + ": " + reason + "\r\n");
  std::fprintf(stderr, "folvex-ocr: %s/%s: %s; kept as %s/%s\n", queue.user.c_str(), claim.original.c_str(),
               reason.c_str(), keptIn->path().c_str(), kept.c_str());
}

void ServiceMode::TidyMarker(const UserQueue& queue) {
  if (!queue.marker) {
    markers_.erase(queue.user);
    return;
  }
  auto& [since, imageSeen] = markers_.try_emplace(queue.user, clock_(), false).first->second;
  if (!queue.images.empty()) {
    imageSeen = true;
    return;
  }
  // A marker that came before its image stays a while for the image to follow.
  if (!imageSeen && clock_() - since < kMarkerGrace) return;
  queue.folder.Remove(*queue.marker);
  markers_.erase(queue.user);
  // An image the station queued just now may have had its marker removed with the old
  // one: its marker is put back, as the station would write it.
  for (const FolderEntry& entry : queue.folder.List())
    if (entry.kind == EntryKind::kFile && IsPageImage(entry.name)) {
      queue.folder.WriteFile(*queue.marker, "");
      return;
    }
}

void ServiceMode::Publish(long pages) {
  if (pages == written_) return;
  const std::optional<FolderHandle> root = FolderHandle::Open(settings_.root);
  const std::optional<FolderHandle> manager = root ? root->Child("Manager", kServerFolderMode) : std::nullopt;
  if (!manager) return;
  // Services of other watch folders keep their lines in the same file.
  const FileLock lock(*manager, ".WatchPath.lock");
  std::string old;
  if (const Descriptor file = manager->OpenFile("WatchPath.txt"); file.valid()) base::ReadAll(file.get(), old);
  std::string text;
  size_t start = 0;
  while (start < old.size()) {
    const size_t end = old.find("\r\n", start);
    const std::string line = old.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? old.size() : end + 2;
    if (line.empty() || line.substr(0, line.find(';')) == settings_.watchFolder) continue;
    text += line + "\r\n";
  }
  text += settings_.watchFolder + ";" + std::to_string(pages) + "\r\n";
  if (manager->WriteFile("WatchPath.txt", text)) written_ = pages;
}

}  // namespace folvex::ocr_program
