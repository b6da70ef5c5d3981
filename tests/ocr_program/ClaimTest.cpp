// Claim names as other programs' claims come: host names with dashes, and original names
// that hold the claim mark themselves; the heartbeat of a claim.
#include "ocr_program/Claim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ocr_program/FolderHandle.h"

namespace folvex::ocr_program {
namespace {

// A claim name is the original, then ".ocr-", the host, "-" and the pid; the pid is the digits
// after the last dash, so "front-desk-pc-2-88" gives host "front-desk-pc-2" and pid 88, and the
// mark is taken at its last place, so "minutes.ocr-draft.tif" stays whole.
TEST(ClaimTest, ClaimNamesAreReadBackWhateverTheHostAndTheOriginalName) {
  const struct {
    std::string name, original, host;
    pid_t pid;
  } cases[] = {
      {"job7.ocr-scandesk-4711", "job7", "scandesk", 4711},
      {"job7.ocr-front-desk-pc-2-88", "job7", "front-desk-pc-2", 88},
      {"minutes.ocr-draft.tif.ocr-scan-01-9", "minutes.ocr-draft.tif", "scan-01", 9},
      {"Zo\xC3\xAB report.tif.ocr-h-1", "Zo\xC3\xAB report.tif", "h", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ClaimName> claim = ParseClaimName(c.name);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->original, c.original);
    EXPECT_EQ(claim->host, c.host);
    EXPECT_EQ(claim->pid, c.pid);
  }
  // Refused: no mark, an empty original, a host with no pid, an empty pid, an empty host, a pid
  // with a letter, and a ten-digit pid.
  for (const char* other : {"job7", ".ocr-host-1", "job7.ocr-host", "job7.ocr-host-", "job7.ocr--1",
                            "job7.ocr-host-12x", "job7.ocr-host-1234567890"})
    EXPECT_FALSE(ParseClaimName(other)) << other;
}

TEST(ClaimTest, AClaimOfThisProgramIsReadAsItsOwnAndNotAsAbandoned) {
  // A name made by this process must parse back to the same original and to this process's pid.
  const std::optional<ClaimName> own =
      ParseClaimName(ClaimedName("job 12 of anna mar\xC3\xAD"
                                 "a"));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->original,
            "job 12 of anna mar\xC3\xAD"
            "a");
  EXPECT_EQ(own->pid, getpid());
  // The pid is that of this running process, so the claim must not be reported as abandoned.
  EXPECT_FALSE(Abandoned(*own));
}

}  // namespace
}  // namespace folvex::ocr_program

namespace folvex::ocr_program {
namespace {

// A claim of another computer lapses once its heartbeat is older than the lease, and
// a heartbeat renewed while the work goes on keeps it.
TEST(ClaimTest, AHeartbeatKeepsAClaimOfAnotherComputerFromLapsing) {
  // mkdtemp fills in the X's in place, so the pattern must be a writable array and not a string
  // literal.
  char pattern[] = "/tmp/folvex-claim-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  const std::string claimed = "Letter.tif.ocr-scan-server-2-77";
  std::ofstream(folder / claimed) << "image";
  // The record sits beside the claimed file under RecordName(claimed) and names a host other than
  // this one, with pid 77 as in the claim name.
  std::ofstream(folder / RecordName(claimed)) << FormatClaimRecord({{"scan-server-2", "another boot", 5, 77}, ""});
  // Backdating the record by 120 seconds puts its age between the two leases below: within 180
  // seconds it holds, past 60 seconds it lapses.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(120);
  std::filesystem::last_write_time(folder / RecordName(claimed), old);
  const std::optional<FolderHandle> queue = FolderHandle::Open(folder.string());
  ASSERT_TRUE(queue);
  EXPECT_FALSE(ClaimHasLapsed(*queue, claimed, std::chrono::seconds(180), std::time(nullptr)));
  EXPECT_TRUE(ClaimHasLapsed(*queue, claimed, std::chrono::seconds(60), std::time(nullptr)));
  {
    // A heartbeat every 5 ms renews the record; it stops when it leaves this block.
    const Heartbeat heartbeat(*queue, RecordName(claimed), std::chrono::milliseconds(5));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the record's write time has moved off the backdated value, giving up after 10
    // seconds so a heartbeat that never beats fails the check below and does not hang the test.
    while (std::filesystem::last_write_time(folder / RecordName(claimed)) == old &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  }
  // The renewed record is younger than 60 seconds, so the same short lease that lapsed before now
  // holds.
  EXPECT_FALSE(ClaimHasLapsed(*queue, claimed, std::chrono::seconds(60), std::time(nullptr)));
  // Reached only if the ASSERT above passed; otherwise the folder stays in /tmp.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace folvex::ocr_program
