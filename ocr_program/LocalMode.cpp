#include "ocr_program/LocalMode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/RawIo.h"
#include "base/ReplaceFile.h"
#include "base/Text.h"
#include "handoff/DocumentNames.h"
#include "handoff/HandOff.h"
#include "ocr_program/BlankPages.h"
#include "ocr_program/Claim.h"
#include "ocr_program/JobDelivery.h"
#include "ocr_program/JobTicket.h"
#include "ocr_program/OfficeFolders.h"
#include "ocr_program/SearchablePdf.h"

namespace fs = std::filesystem;

namespace folvex::ocr_program {

namespace {

// Where a job's documents are built, and the record of those delivered (kept with the
// job should it fail, so that a retry delivers only the rest).
constexpr const char* kDocuments = "Documents";
constexpr const char* kDeliveredRecord = "DeliveredDocuments.txt";
constexpr const char* kErrorNote = "OcrError.txt";

bool Exists(const std::string& path) {
  std::error_code error;  // a path that cannot be looked at counts as absent
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

LocalMode::LocalMode(std::string workingFolder)
    : working_(std::move(workingFolder)), scanTemp_(working_ + "/ScanTemp"), status_(working_) {}

LocalMode::~LocalMode() = default;

int LocalMode::Run(std::chrono::milliseconds poll, const std::atomic<bool>* stop) {
  while (Exists(working_ + "/" + handoff::kRunMarker) && !(stop && stop->load(std::memory_order_relaxed))) {
    TakeWaitingJobs();
    std::this_thread::sleep_for(poll);
  }
  return 0;
}

int LocalMode::TakeWaitingJobs() {
  struct Waiting {
    long number;
    std::string name;
  };
  std::vector<Waiting> waiting;
  std::error_code error;
  for (fs::directory_iterator it(scanTemp_, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code kind;
    if (!it->is_directory(kind)) continue;
    const std::string name = it->path().filename().string();
    const std::optional<ClaimName> claim = ParseClaimName(name);
    const std::string jobName = claim ? claim->original : name;
    const long number = handoff::JobNumberOf(jobName);
    if (number < 0) continue;
    if (claim ? Abandoned(*claim)
              : Exists(it->path() / handoff::kEndOfJobMarker) || Exists(it->path() / handoff::kCancelJobMarker))
      waiting.push_back({number, name});
  }
  std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) { return a.number < b.number; });
  int taken = 0;
  for (const Waiting& job : waiting) {
    const std::optional<std::string> claimed = Claim(scanTemp_, job.name);
    if (!claimed) continue;  // another OCR program took it first
    ++taken;
    Handle(scanTemp_ + "/" + *claimed, "job" + std::to_string(job.number));
  }
  return taken;
}

void LocalMode::Handle(const std::string& folder, const std::string& jobName) {
  std::error_code error;
  if (Exists(folder + "/" + handoff::kDeliveredMarker)) {
    // Its document was delivered by a program killed before it could remove the folder.
    fs::remove_all(folder, error);  // what stays keeps its marker and is removed on a later look
    return;
  }
  if (Exists(folder + "/" + handoff::kCancelJobMarker)) {
    fs::remove_all(folder, error);  // what stays keeps its marker and is removed on a later look
    status_.Record(jobName + " was cancelled: no document.");
    return;
  }
  try {
    Deliver(folder, jobName);
  } catch (const std::exception& e) {
    // What stands in the error note: why the job cannot become a document.
    KeepInErrorFolder(folder, jobName, e.what());
  }
}

void LocalMode::Deliver(const std::string& folder, const std::string& jobName) {
  const std::optional<std::string> ticketText = base::ReadWholeFile(folder + "/" + handoff::kJobTicket);
  if (!ticketText) throw std::runtime_error("the job has no readable job ticket " + std::string(handoff::kJobTicket));
  const TicketReading reading = ParseJobTicket(*ticketText);
  if (!reading.ticket) throw std::runtime_error(reading.problem);
  const JobTicket& ticket = *reading.ticket;

  const std::string count = base::Trim(base::ReadWholeFile(folder + "/" + handoff::kEndOfJobMarker).value_or(""));
  const int pages = static_cast<int>(base::Val(count));
  if (pages <= 0)
    throw std::runtime_error("the job holds no pages (" + std::string(handoff::kEndOfJobMarker) + ": '" + count + "')");
  PdfRequest request;
  request.title = ticket.title;
  request.autoRotate = ticket.autoRotate;
  request.trimming = TrimmingOf(ticket.trimming);
  request.removeBlankPages = RemoveBlankPagesSetting();
  for (int page = 1; page <= pages; ++page) {
    const std::string file = folder + "/" + handoff::LocalOcrPageName(page);
    if (!Exists(file))
      throw std::runtime_error("page " + std::to_string(page) + " of " + std::to_string(pages) + " is missing (" +
                               handoff::LocalOcrPageName(page) + ")");
    request.pageFiles.push_back(file);
  }

  // The inbox is found before any page takes recognition time.
  const std::string server = ServerRoot(working_);
  if (server.empty()) throw std::runtime_error("no server folder: serverpath.txt in " + working_ + " names none");
  const std::string users = server + "/FilesToArchive";
  const std::optional<std::string> user = FindIgnoringCase(users, ticket.user, true);
  if (!user) throw std::runtime_error("the user '" + ticket.user + "' has no inbox folder in " + users);
  const std::string inbox = users + "/" + *user;

  Recognisers& recognisers = RecognisersFor(ticket.language);
  const std::string built = folder + "/" + kDocuments;
  std::error_code error;
  fs::create_directories(built, error);  // a missing folder fails the first document's write, reported
  const JobDocuments documents = WriteSearchablePdf(
      request, recognisers, [&](int n) { return built + "/" + std::to_string(n + 1) + ".pdf"; },
      [&](int page, int total) {
        status_.Show("Recognising " + jobName + " for " + ticket.user + ": page " + std::to_string(page) + " of " +
                     std::to_string(total));
      });
  status_.Show("Delivering " + jobName + " to " + ticket.user);
  const std::vector<std::string> names =
      DeliverDocuments(documents, inbox, ticket.title, folder + "/" + kDeliveredRecord);
  // Should the clean-up fail or this program be killed now, the marker keeps a later
  // program from delivering the job twice.
  base::ReplaceFile(folder + "/" + handoff::kDeliveredMarker, std::to_string(documents.Pages()));
  fs::remove_all(folder, error);  // see above: the marker covers a folder that stays
  const std::string line = DeliveredLine(jobName, names, documents, *user);
  status_.Record(line);
  std::fprintf(stderr, "folvex-ocr: %s (%s)\n", line.c_str(), inbox.c_str());
}

void LocalMode::KeepInErrorFolder(const std::string& folder, const std::string& jobName, const std::string& reason) {
  std::error_code error;
  fs::remove_all(folder + "/" + kDocuments, error);  // half-built documents; harmless where they stay
  const std::string errors = working_ + "/ScanErrors";
  fs::create_directories(errors, error);  // without it the rename below fails and the job stays where it is
  long number = handoff::JobNumberOf(jobName);
  std::string kept = folder;
  // The error folder's next free job<M> is claimed by creating it, as the station claims
  // one, and the job renamed onto that empty folder: a number the station claimed at the
  // same moment is never taken over.
  for (int tries = 0; tries < 10000; ++tries, ++number) {
    const std::string target = errors + "/job" + std::to_string(number);
    if (::mkdir(target.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      break;  // the folder stays taken where it is
    }
    if (::rename(folder.c_str(), target.c_str()) == 0)
      kept = target;
    else
      ::rmdir(target.c_str());  // the empty name taken for it; the job stays where it is
    break;
  }
  base::ReplaceFile(kept + "/" + kErrorNote, jobName + ": " + reason + "\r\n");
  status_.Record("Error in " + jobName + ": " + reason + ". The job is kept in " + kept + ".");
  status_.MarkBatchError();
  std::fprintf(stderr, "folvex-ocr: %s: %s; kept in %s\n", jobName.c_str(), reason.c_str(), kept.c_str());
}

Recognisers& LocalMode::RecognisersFor(const std::string& language) {
  const std::string code = TesseractLanguage(language);
  std::unique_ptr<Recognisers>& recognisers = recognisers_[code];
  if (!recognisers) recognisers = std::make_unique<Recognisers>(code);
  return *recognisers;
}

}  // namespace folvex::ocr_program
