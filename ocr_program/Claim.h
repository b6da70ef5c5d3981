#pragma once
// Taking a job folder or a queued image so that no other OCR program takes it too, even
// one started twice on the same files or on another computer sharing the folders: the
// entry is renamed to a name that carries this program's computer and process
// ("<name>.ocr-<host>-<pid>"). A rename is atomic, so of two programs renaming one entry
// exactly one succeeds.
//
// A queued image's claim also has a record beside it (".<claimed name>.claim"): its
// holder (computer, boot id and the process's start time, which tell a process from a
// later one under the same number) and, once the document is in the inbox, the name it
// got there. The record's modification time is the claim's heartbeat, renewed while the
// work goes on; a claim whose heartbeat is older than the lease is taken over by any
// program, on any computer.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace folvex::ocr_program {

class FolderHandle;

struct ClaimName {
  std::string original;  // the entry's name before it was taken
  std::string host;
  pid_t pid = 0;
};

// The claim name of this process for an entry.
std::string ClaimedName(const std::string& original);
// The parts of a claim name; none for any other name.
std::optional<ClaimName> ParseClaimName(const std::string& name);
// True when the claim belongs to a process of this computer that no longer runs.
bool Abandoned(const ClaimName& claim);

// Renames folder/name to this process's claim name; the new name, or none when another
// program took it first (or it vanished).
std::optional<std::string> Claim(const std::string& folder, const std::string& name);

// Who holds a claim.
struct ClaimHolder {
  std::string host;
  std::string bootId;       // the kernel's id of this boot
  long long startTime = 0;  // the process's start, in clock ticks since the boot
  pid_t pid = 0;
};

ClaimHolder ThisProcess();
// The start time of a running process of this computer; none when it does not run.
std::optional<long long> StartTimeOf(pid_t pid);

struct ClaimRecord {
  ClaimHolder holder;
  std::string delivered;  // the document's name in the inbox; empty until delivered
};

std::string RecordName(const std::string& claimed);
std::string FormatClaimRecord(const ClaimRecord& record);
std::optional<ClaimRecord> ParseClaimRecord(const std::string& text);

// A queued image's claim, with its record, in a queue folder.
struct ImageClaim {
  std::string original;
  std::string claimed;
  std::string delivered;  // carried over from the claim taken over
};

// True when the claim's holder has gone: a process of this boot of this computer that
// no longer runs (or runs as a later process under the same number), or a heartbeat
// older than the lease. now is the wall-clock time the heartbeat is measured against.
bool ClaimHasLapsed(const FolderHandle& queue, const std::string& claimed, std::chrono::seconds lease, time_t now);

// Takes the entry name (an unclaimed image or a lapsed claim) under this process's
// claim name and writes the record; none when another program took it first.
std::optional<ImageClaim> TakeImage(const FolderHandle& queue, const std::string& name);
// Where the holder of a claim builds document n (from 1) of the image before delivery:
// hidden, and named after the claim, so that the claim's next holder finds it.
std::string UnfinishedDocumentName(const std::string& claimed, int document);
// Notes in the record the name the document got in the inbox.
bool RecordDelivery(const FolderHandle& queue, const ImageClaim& claim);
// Gives the image back under its own name for a later try; its record goes.
void ReleaseImage(const FolderHandle& queue, const ImageClaim& claim);
// The record of a finished claim goes (the image is gone already).
void DropRecord(const FolderHandle& queue, const ImageClaim& claim);

// Renews a claim's heartbeat every interval while it lives, and runs alsoEachBeat (on
// its own thread) after each renewal.
class Heartbeat {
 public:
  Heartbeat(const FolderHandle& queue, std::string record, std::chrono::milliseconds interval,
            std::function<void()> alsoEachBeat = {});
  ~Heartbeat();
  Heartbeat(const Heartbeat&) = delete;
  Heartbeat& operator=(const Heartbeat&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace folvex::ocr_program
