/*
 * Claims queue entries by renaming them atomically to a name that carries this host and pid. For
 * queued images it also keeps a hidden record file beside the claimed image. TakeImage renames the
 * image, writes the record and removes what an earlier holder left. While the work runs, Heartbeat
 * keeps touching the record so that ClaimHasLapsed, run by other programs, sees the claim is
 * alive. A claim ends in one of two ways: ReleaseImage gives the image back under its original
 * name, or DropRecord removes the record once the image is gone.
 */
#include "ocr_program/Claim.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "base/RawIo.h"
#include "base/Text.h"
#include "handoff/Delivery.h"
#include "ocr_program/FolderHandle.h"

namespace folvex::ocr_program {

namespace {

// Five characters long, which matches the mark + 5 in ParseClaimName.
constexpr const char* kClaimMark = ".ocr-";
constexpr const char* kRecordSuffix = ".claim";

// Empty when the file cannot be read, so two unreadable boots compare equal.
std::string BootId() {
  std::string id;
  std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), id);
  return id;
}

std::optional<std::string> ReadRecordText(const FolderHandle& queue, const std::string& name) {
  const Descriptor file = queue.OpenFile(name);
  std::string text;
  if (!file.valid() || !base::ReadAll(file.get(), text)) return std::nullopt;
  return text;
}

}  // namespace

// For example, original "a.tif" with host tag h1 and pid 42 gives "a.tif.ocr-h1-42".
std::string ClaimedName(const std::string& original) {
  return original + kClaimMark + handoff::HostTag() + "-" + std::to_string(getpid());
}

std::optional<ClaimName> ParseClaimName(const std::string& name) {
  // rfind uses the last mark, so everything before it is the original; mark 0 would leave an empty
  // original.
  const size_t mark = name.rfind(kClaimMark);
  if (mark == std::string::npos || mark == 0) return std::nullopt;
  const std::string rest = name.substr(mark + 5);
  const size_t dash = rest.rfind('-');
  // The pid is taken after the last dash, so a host tag may itself contain dashes: "a.ocr-x-y-42"
  // gives host "x-y" and pid 42.
  if (dash == std::string::npos || dash == 0 || dash + 1 >= rest.size()) return std::nullopt;
  const std::string digits = rest.substr(dash + 1);
  // At most 9 digits, so stol cannot overflow and the value fits pid_t.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return ClaimName{name.substr(0, mark), rest.substr(0, dash), static_cast<pid_t>(std::stol(digits))};
}

bool Abandoned(const ClaimName& claim) {
  // kill with signal 0 only probes. EPERM means the process exists, so only ESRCH counts as gone.
  if (claim.host != handoff::HostTag() || claim.pid <= 0 || claim.pid == getpid()) return false;
  return kill(claim.pid, 0) != 0 && errno == ESRCH;
}

std::optional<std::string> Claim(const std::string& folder, const std::string& name) {
  const std::optional<ClaimName> earlier = ParseClaimName(name);
  // Re-claiming starts from the original name, so names never nest: "a.ocr-h1-42" taken by pid 7
  // becomes "a.ocr-<host>-7".
  const std::string claimed = ClaimedName(earlier ? earlier->original : name);
  if (::rename((folder + "/" + name).c_str(), (folder + "/" + claimed).c_str()) != 0) return std::nullopt;
  return claimed;
}

std::optional<long long> StartTimeOf(pid_t pid) {
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
  // The command name in parentheses may hold blanks; the fields count from its end.
  const size_t close = stat.rfind(')');
  // An unreadable or missing stat file leaves stat empty, so this returns none.
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The text after ')' starts at field 3, the state; field 22 is the start time in clock ticks.
  for (int k = 3; k <= 22 && fields >> field; ++k)
    if (k == 22) return std::stoll(field);
  return std::nullopt;
}

ClaimHolder ThisProcess() {
  // Computed once per process; the start time is 0 if the process's own stat could not be read.
  static const ClaimHolder self{handoff::HostTag(), BootId(), StartTimeOf(getpid()).value_or(0), getpid()};
  return self;
}

std::string RecordName(const std::string& claimed) { return "." + claimed + kRecordSuffix; }

std::string FormatClaimRecord(const ClaimRecord& record) {
  return "host=" + record.holder.host + "\nboot=" + record.holder.bootId +
         "\npid=" + std::to_string(record.holder.pid) + "\nstart=" + std::to_string(record.holder.startTime) +
         "\ndelivered=" + record.delivered + "\n";
}

// Lines without '=' and unknown keys are skipped. Only "delivered", which FormatClaimRecord writes
// last, marks the record complete, so a cut-off record is rejected. A non-numeric pid or start
// makes stol or stoll throw and gives none.
std::optional<ClaimRecord> ParseClaimRecord(const std::string& text) {
  ClaimRecord record;
  std::istringstream lines(text);
  std::string line;
  bool complete = false;
  try {
    while (std::getline(lines, line)) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
      if (key == "host")
        record.holder.host = value;
      else if (key == "boot")
        record.holder.bootId = value;
      else if (key == "pid")
        record.holder.pid = static_cast<pid_t>(std::stol(value));
      else if (key == "start")
        record.holder.startTime = std::stoll(value);
      else if (key == "delivered")
        record.delivered = value, complete = true;
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!complete || record.holder.host.empty()) return std::nullopt;
  return record;
}

bool ClaimHasLapsed(const FolderHandle& queue, const std::string& claimed, std::chrono::seconds lease, time_t now) {
  const std::optional<ClaimName> name = ParseClaimName(claimed);
  if (!name) return false;
  const std::optional<struct stat> recordStatus = queue.StatusOf(RecordName(claimed));
  std::optional<ClaimRecord> record;
  if (recordStatus)
    if (const std::optional<std::string> text = ReadRecordText(queue, RecordName(claimed)))
      record = ParseClaimRecord(*text);
  const ClaimHolder self = ThisProcess();
  if (record && record->holder.host == self.host && record->holder.bootId == self.bootId) {
    // A holder of this very boot of this computer is asked directly.
    if (record->holder.pid == self.pid && record->holder.startTime == self.startTime) return false;
    const std::optional<long long> start = StartTimeOf(record->holder.pid);
    // A different start time means the pid now belongs to a later process.
    if (start) return *start != record->holder.startTime;
    // Another account's process may be hidden from /proc: a signal still tells whether it runs.
    return ::kill(record->holder.pid, 0) != 0 && errno == ESRCH;
  }
  // With no readable record, only the name is left to judge by.
  if (!record && Abandoned(*name)) return true;
  // The heartbeat: the record's time, or, before the record is written, the claim's
  // rename (the image's status change).
  time_t heartbeat = 0;
  if (recordStatus) {
    heartbeat = recordStatus->st_mtim.tv_sec;
  } else if (const std::optional<struct stat> image = queue.StatusOf(claimed)) {
    heartbeat = image->st_ctim.tv_sec;
  } else {
    return false;  // gone
  }
  // Lapsed only strictly past the lease: with a lease of 60 and a heartbeat at 1000, now 1061
  // lapses and now 1060 does not.
  return now - heartbeat > lease.count();
}

std::optional<ImageClaim> TakeImage(const FolderHandle& queue, const std::string& name) {
  const std::optional<ClaimName> earlier = ParseClaimName(name);
  ImageClaim claim;
  claim.original = earlier ? earlier->original : name;
  claim.claimed = ClaimedName(claim.original);
  // The earlier record's delivered name is carried over, so the new holder knows the document
  // already reached the inbox.
  if (earlier) {
    if (const auto text = ReadRecordText(queue, RecordName(name)))
      if (const auto record = ParseClaimRecord(*text)) claim.delivered = record->delivered;
  }
  if (!queue.Rename(name, queue, claim.claimed, true)) return std::nullopt;
  if (!queue.WriteFile(RecordName(claim.claimed), FormatClaimRecord({ThisProcess(), claim.delivered}))) {
    // Without its record the claim would look like a lapsed one after the lease.
    queue.Rename(claim.claimed, queue, claim.original, false);
    return std::nullopt;
  }
  // When this process takes back its own claim, name equals claimed; skipping the cleanup then
  // keeps the record just written.
  if (earlier && name != claim.claimed) {
    // What the earlier holder left: its record and its unfinished document.
    queue.Remove(RecordName(name));
    const std::string documents = UnfinishedDocumentName(name, 0);
    // For name "a.ocr-h1-42" the document is ".a.ocr-h1-42.0.pdf" and the prefix is
    // ".a.ocr-h1-42.", which matches every document number.
    const std::string prefix = documents.substr(0, documents.size() - 5);  // without "0.pdf"
    for (const FolderEntry& entry : queue.List())
      if (entry.name.rfind(prefix, 0) == 0 && base::EndsWithIgnoreCase(entry.name, ".pdf")) queue.Remove(entry.name);
  }
  return claim;
}

std::string UnfinishedDocumentName(const std::string& claimed, int document) {
  return "." + claimed + "." + std::to_string(document) + ".pdf";
}

// Rewrites the whole record with this holder, which also renews the heartbeat.
bool RecordDelivery(const FolderHandle& queue, const ImageClaim& claim) {
  return queue.WriteFile(RecordName(claim.claimed), FormatClaimRecord({ThisProcess(), claim.delivered}));
}

void ReleaseImage(const FolderHandle& queue, const ImageClaim& claim) {
  // The image is renamed back before its record is removed.
  queue.Rename(claim.claimed, queue, claim.original, false);
  queue.Remove(RecordName(claim.claimed));
}

void DropRecord(const FolderHandle& queue, const ImageClaim& claim) { queue.Remove(RecordName(claim.claimed)); }

Heartbeat::Heartbeat(const FolderHandle& queue, std::string record, std::chrono::milliseconds interval,
                     std::function<void()> alsoEachBeat)
    : thread_([this, fd = queue.fd(), record = std::move(record), interval, also = std::move(alsoEachBeat)] {
        std::unique_lock lock(mutex_);
        // wait_for returns false on timeout, which triggers a beat, and true once stop_ is set.
        // The first beat therefore comes one interval after construction.
        while (!wake_.wait_for(lock, interval, [this] { return stop_; })) {
          ::utimensat(fd, record.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
          // alsoEachBeat runs with mutex_ held, so the destructor waits for a beat in progress.
          if (also) also();
        }
      }) {}

Heartbeat::~Heartbeat() {
  {
    std::lock_guard lock(mutex_);
    // stop_ is set under the lock so the thread cannot miss it between its check and its wait.
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

}  // namespace folvex::ocr_program
