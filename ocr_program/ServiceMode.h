#pragma once
// Service mode, the server side of the remote route: "folvex-ocr serve ROOT" watches
// every user's queue folder under the watch folder (ROOT/OcrQueue unless named). Once a
// queue folder holds "message.msg", each page image ("*.tif") queued there becomes one
// searchable PDF in that user's inbox (ROOT/FilesToArchive/<user>, letter case
// ignored), titled by the image's name ("ScannerRemoteOCR..." images get the next
// Scanner-<n>.pdf); the image goes, and "message.msg" goes once no image waits. The
// watch folder's line in ROOT/Manager/WatchPath.txt ("<folder>;<pages waiting>", CR LF)
// is kept true while it works.
//
// An image is taken once it is complete (unchanged for a second, and whole as a TIFF);
// users are served in turn, each user's images oldest first. Each image is taken once,
// also with several services on one watch folder on several computers (see Claim.h),
// and a claim whose service died is taken over after the lease. An image that cannot be
// read is tried again (three tries over about a minute) before it moves to
// ROOT/Manager/OcrErrors/<user>/ beside a ".txt" note saying why; a document that
// cannot be delivered (the inbox gone for a while, a full disk) stays queued and is
// tried again, later and later. Nothing in a queue folder is followed as a link.
//
// With a Redis server named, the services choose their images through a work list they
// share (RedisWorkQueue.h), the claims still deciding who has an image; while Redis cannot
// be reached they choose by the claims alone.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ocr_program/Claim.h"
#include "ocr_program/QueueSurvey.h"
#include "ocr_program/Recognisers.h"
#include "ocr_program/RedisWorkQueue.h"
#include "ocr_program/ServiceMetrics.h"

namespace folvex::ocr_program {

struct ServiceSettings {
  std::string root;
  std::string watchFolder;  // empty: root + "/OcrQueue"
  // Of every document (the queue carries no ticket): an English name or Tesseract's code
  // of an installed language (InstalledLanguage).
  std::string language = "English";
  bool removeBlankPages = false;
  std::chrono::seconds lease{60};  // a claim without a heartbeat for this long is taken over
  std::string metricsFile;         // empty: none
  // The shared work list of the services on several computers (see RedisWorkQueue.h);
  // none: the images are chosen by the folder claims alone.
  std::optional<RedisAddress> redis;
};

class ServiceMode {
 public:
  // Throws RecognitionError for a language without recognition data. clock: the time
  // of the waits (images settling, retries, a marker before its image).
  explicit ServiceMode(ServiceSettings settings, ServiceClock clock = SteadyClock::now);
  ~ServiceMode();

  // Works until stop is set; looks at the queues every poll.
  int Run(std::chrono::milliseconds poll, const std::atomic<bool>* stop);
  // Takes queued images until none is ready (or Run is asked to stop); the number of
  // images taken.
  int TakeQueuedImages();
  // The pages of the images waiting in the queue folders (also those being worked on).
  long PagesWaiting();
  // Writes the watch folder's line of WatchPath.txt when its count changed.
  void UpdateWatchPath();

 private:
  struct NextImage {
    UserQueue* queue = nullptr;
    std::string name;  // an image's name, or a lapsed claim's
  };
  // A try that failed: when the image may be tried again.
  struct Retry {
    int tries = 0;
    SteadyClock::time_point notBefore;
    off_t size = 0;
    struct timespec modified {};
  };
  enum class Outcome { kDelivered, kDamaged, kNotDelivered };
  struct Delivery {
    Outcome outcome = Outcome::kNotDelivered;
    std::string reason;  // why not
    int pages = 0;
    std::string inbox;  // where it went
    int documents = 0;
    std::string line;  // what the image became; empty: delivered before, by a service that ended
  };
  // A delivery that made no document now, and why (no reason: an earlier one made them).
  static Delivery NotDone(Outcome outcome, std::string reason);

  std::vector<UserQueue> Look();
  void MakeQueueFolders(const FolderHandle& watch);
  // Lapsed claims first (their work was begun), then the users in turn.
  std::optional<NextImage> ChooseNext(std::vector<UserQueue>& queues);
  // Takes the images the shared work list gives this service; false when Redis cannot
  // be reached (the folder claims choose instead, until it answers again).
  bool TakeListedImages(int& taken);
  // Puts the images ready in the queues on the work list, each lapsed claim under its
  // image's own name.
  void OfferReady(const std::vector<UserQueue>& queues);
  // The entry of a lapsed claim's image, taken over from the service that is gone (at
  // once, as the claim itself, not after the lease); none when there is none.
  std::optional<WorkItem> TakeOverLapsed(const std::vector<UserQueue>& queues);
  // The queue entry to take for an item of the work list; none when its image is gone
  // or held by a service that still works on it.
  std::optional<NextImage> Find(std::vector<UserQueue>& queues, const WorkItem& item);
  bool Ready(const UserQueue& queue, const WaitingImage& image) const;
  // The queue's marker is there, and no earlier failed try holds the image back.
  bool Due(const UserQueue& queue, const WaitingImage& image) const;
  // Takes the image with this service's claim and works on it; false when another
  // service took it first. listed: its entry on the work list, if it came from there.
  bool TakeAndWork(const NextImage& next, const WorkItem* listed = nullptr);
  // Recognises and delivers a claimed image; the claim is acknowledged (image and record
  // removed) once the document is in the inbox.
  void Work(UserQueue& queue, ImageClaim claim, const WorkItem* listed = nullptr);
  Delivery Deliver(UserQueue& queue, ImageClaim& claim);
  void Acknowledge(const UserQueue& queue, const ImageClaim& claim);
  void TryLater(UserQueue& queue, const ImageClaim& claim, Outcome outcome, const std::string& reason);
  void KeepAsFailed(const UserQueue& queue, const ImageClaim& claim, const std::string& reason);
  void TidyMarker(const UserQueue& queue);
  void Publish(long pages);

  ServiceSettings settings_;
  ServiceClock clock_;
  // One engine per processor: the pages of the image being worked on are read side by
  // side, the images still taken one at a time, in the users' turns.
  std::unique_ptr<Recognisers> recognisers_;
  QueueSurvey survey_;
  ServiceMetrics metrics_;
  std::string lastUser_;                                                     // the user served last
  std::map<std::string, Retry> retries_;                                     // by "<user>/<image>"
  std::map<std::string, std::pair<SteadyClock::time_point, bool>> markers_;  // first seen; an image seen since
  long written_ = -1;                                                        // the count last written to WatchPath.txt
  const std::atomic<bool>* stop_ = nullptr;                                      // Run's stop flag
  std::unique_ptr<RedisWorkQueue> workList_;
  bool workListDown_ = false;  // said in the log; said again when it answers
  SteadyClock::time_point askRedisAgain_;
  bool workListSeen_ = false;  // reached once: services gone before were forgotten
};

}  // namespace folvex::ocr_program
