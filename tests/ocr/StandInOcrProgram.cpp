// A stand-in for the local OCR program, run by the station in the tests. It knows only
// what the station and the OCR program agree on: the working folder with "Run.000" and
// "MessageSC.txt", job folders ScanTemp/job<N> holding "Jobfile.dat", image-<n>.tif and
// at last "EndOfJob.000" (or "CancelJob.000"). For every closed job it checks that the
// ticket and every page were complete before the marker appeared, takes the job folder
// and writes a message. It writes what it saw to "FolvexOcr.journal" beside itself, one
// line per event, for the tests to read.
//
// A file "ErrorInBatch" beside the program makes it append ",Error in Batch" to
// "Run.000" after each job; a job that fails its checks does so as well.
//
// It ends when the working folder is gone, when "Run.000" has been missing for three
// seconds (the station has ended) or after a minute, so that no test leaves it behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kLifetime = std::chrono::seconds(60);
constexpr auto kStationGoneAfter = std::chrono::seconds(3);
constexpr auto kMarkerFillTime = std::chrono::seconds(2);

fs::path ownFolder;

void Journal(const std::string& line) {
  std::ofstream out(ownFolder / "FolvexOcr.journal", std::ios::app | std::ios::binary);
  out << line << '\n';
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Where the station keeps its working folder.
fs::path WorkingFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "FolvexTemp";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/") / ".local/share/FolvexTemp";
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (value == a) return true;
  return false;
}

// Why the ticket breaks the agreed grammar; empty when it does not.
std::string TicketFault(const std::string& ticket) {
  const std::vector<std::string> fields = Split(ticket, ';');
  if (fields.size() < 5) return "ticket has " + std::to_string(fields.size()) + " fields";
  if (!OneOf(fields[0], {"AutoRotateON", "AutoRotateOFF"})) return "rotation field '" + fields[0] + "'";
  if (fields[1].empty()) return "no user in the ticket";
  if (!OneOf(fields[2], {"English", "French"})) return "language field '" + fields[2] + "'";
  if (!OneOf(fields[3], {"AutoTrimON", "TrimToSizeON", "AutoTrimOFF"})) return "trim field '" + fields[3] + "'";
  if (fields[4] != "FromScan") return "fifth field '" + fields[4] + "'";
  if (ticket.find_first_of("\r\n") != std::string::npos) return "line end in the ticket";
  return "";
}

std::string tiffError;
void OnTiffError(const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  tiffError = std::string(module ? module : "") + ": " + text;
}

// Why the page is not a complete TIFF; empty when every strip of every page decodes.
std::string PageFault(const fs::path& page) {
  tiffError.clear();
  TIFF* tiff = TIFFOpen(page.c_str(), "r");
  if (tiff == nullptr) return page.filename().string() + " cannot be opened: " + tiffError;
  std::string fault;
  do {
    std::vector<unsigned char> strip(static_cast<size_t>(TIFFStripSize(tiff)));
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff) && fault.empty(); ++s)
      if (TIFFReadEncodedStrip(tiff, s, strip.data(), static_cast<tmsize_t>(strip.size())) < 0)
        fault = page.filename().string() + " strip " + std::to_string(s) + ": " + tiffError;
  } while (fault.empty() && TIFFReadDirectory(tiff));
  if (fault.empty() && !tiffError.empty()) fault = page.filename().string() + ": " + tiffError;
  TIFFClose(tiff);
  return fault;
}

struct Stamp {
  std::intmax_t size = -1;
  timespec mtime{};
};

std::optional<Stamp> StampOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return Stamp{st.st_size, st.st_mtim};
}

bool NotLater(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

// Why the closed job breaks the agreed order; empty when it keeps it. pages is set to
// the page count the marker gives.
std::string ClosedJobFault(const fs::path& job, const std::string& marker, int& pages, std::string& ticket) {
  for (char c : marker)
    if (c < '0' || c > '9') return "end-of-job marker '" + marker + "' is not a page count";
  pages = std::atoi(marker.c_str());
  if (pages < 1) return "end-of-job marker gives no pages";

  // What the folder held when the marker was there: nothing may change afterwards.
  std::map<std::string, Stamp> seen;
  const std::optional<Stamp> ticketStamp = StampOf(job / "Jobfile.dat");
  if (!ticketStamp) return "no Jobfile.dat";
  seen["Jobfile.dat"] = *ticketStamp;
  timespec previous = ticketStamp->mtime;
  for (int n = 1; n <= pages; ++n) {
    const std::string name = "image-" + std::to_string(n) + ".tif";
    const std::optional<Stamp> stamp = StampOf(job / name);
    if (!stamp) return "no " + name;
    if (!NotLater(previous, stamp->mtime)) return name + " written before the file it follows";
    previous = stamp->mtime;
    seen[name] = *stamp;
  }
  const std::optional<Stamp> markerStamp = StampOf(job / "EndOfJob.000");
  if (!markerStamp || !NotLater(previous, markerStamp->mtime)) return "EndOfJob.000 written before the last page";
  if (fs::exists(job / ("image-" + std::to_string(pages + 1) + ".tif"))) return "more pages than the marker gives";
  if (fs::exists(job / "image.tif")) return "a multi-page image.tif in a local job";

  ticket = ReadAll(job / "Jobfile.dat");
  if (std::string fault = TicketFault(ticket); !fault.empty()) return fault;
  for (int n = 1; n <= pages; ++n)
    if (std::string fault = PageFault(job / ("image-" + std::to_string(n) + ".tif")); !fault.empty()) return fault;
  for (const auto& [name, stamp] : seen) {
    const std::optional<Stamp> now = StampOf(job / name);
    if (!now || now->size != stamp.size || now->mtime.tv_sec != stamp.mtime.tv_sec ||
        now->mtime.tv_nsec != stamp.mtime.tv_nsec)
      return name + " changed after the end-of-job marker";
  }
  return "";
}

// Replaces the file in one step, so the station never reads half a message.
void WriteMessage(const fs::path& work, const std::string& text) {
  const fs::path partial = work / "MessageSC.txt.partial";
  std::ofstream(partial, std::ios::binary) << text;
  fs::rename(partial, work / "MessageSC.txt");
}

void AppendErrorInBatch(const fs::path& work) {
  const int fd = open((work / "Run.000").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  const std::string text = ",Error in Batch";
  [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
  close(fd);
}

class StandIn {
 public:
  explicit StandIn(fs::path work) : work_(std::move(work)), scanTemp_(work_ / "ScanTemp") {}

  // One look at the scan work folder: every job that is closed or cancelled is taken.
  void Poll() {
    std::error_code ec;
    std::vector<fs::path> jobs;
    for (fs::directory_iterator it(scanTemp_, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory() && it->path().filename().string().rfind("job", 0) == 0) jobs.push_back(it->path());
    for (const fs::path& job : jobs) Look(job);
  }

 private:
  void Look(const fs::path& job) {
    const std::string name = job.filename().string();
    if (fs::exists(job / "CancelJob.000")) {
      Journal(name + " cancelled");
      Take(job, "Job " + name.substr(3) + " cancelled.\r\n", false);
      return;
    }
    if (!fs::exists(job / "EndOfJob.000")) return;
    // The marker exists empty for a moment before its count is written.
    const std::string marker = ReadAll(job / "EndOfJob.000");
    if (marker.empty()) {
      auto [at, fresh] = emptyMarkerSince_.try_emplace(name, Clock::now());
      if (Clock::now() - at->second < kMarkerFillTime) return;
    }
    int pages = 0;
    std::string ticket;
    const std::string fault = ClosedJobFault(job, marker, pages, ticket);
    if (fault.empty()) {
      Journal(name + " ok pages=" + std::to_string(pages) + " ticket=" + ticket);
      Take(job, "Job " + name.substr(3) + ": " + std::to_string(pages) + " page(s) recognised.\r\n", false);
    } else {
      Journal(name + " FAILED " + fault);
      Take(job, "Job " + name.substr(3) + " failed: " + fault + "\r\n", true);
    }
  }

  void Take(const fs::path& job, const std::string& message, bool failed) {
    std::error_code ec;
    fs::remove_all(job, ec);
    emptyMarkerSince_.erase(job.filename().string());
    WriteMessage(work_, message);
    if (failed || fs::exists(ownFolder / "ErrorInBatch")) AppendErrorInBatch(work_);
  }

  fs::path work_;
  fs::path scanTemp_;
  std::map<std::string, Clock::time_point> emptyMarkerSince_;
};

}  // namespace

int main() {
  ownFolder = fs::read_symlink("/proc/self/exe").parent_path();
  TIFFSetErrorHandler(OnTiffError);
  TIFFSetWarningHandler(nullptr);
  const fs::path work = WorkingFolder();
  Journal("started " + std::to_string(getpid()));

  StandIn standIn(work);
  const Clock::time_point start = Clock::now();
  Clock::time_point runMarkerSeen = start;
  for (;; std::this_thread::sleep_for(kPollInterval)) {
    const Clock::time_point now = Clock::now();
    if (fs::exists(work / "Run.000")) runMarkerSeen = now;
    const char* end = !fs::is_directory(work)                   ? "working folder gone"
                      : now - start > kLifetime                 ? "lifetime over"
                      : now - runMarkerSeen > kStationGoneAfter ? "Run.000 gone"
                                                                : nullptr;
    if (end != nullptr) {
      Journal(std::string("ended: ") + end);
      return 0;
    }
    standIn.Poll();
  }
}
