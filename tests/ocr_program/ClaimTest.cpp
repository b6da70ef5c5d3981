// Claim names as other programs' claims come: host names with dashes, and original names
// that hold the claim mark themselves.
#include "ocr_program/Claim.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace folvex::ocr_program {
namespace {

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
  for (const char* other : {"job7", ".ocr-host-1", "job7.ocr-host", "job7.ocr-host-", "job7.ocr--1",
                            "job7.ocr-host-12x", "job7.ocr-host-1234567890"})
    EXPECT_FALSE(ParseClaimName(other)) << other;
}

TEST(ClaimTest, AClaimOfThisProgramIsReadAsItsOwnAndNotAsAbandoned) {
  const std::optional<ClaimName> own = ParseClaimName(ClaimedName("job 12 of anna mar\xC3\xAD" "a"));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->original, "job 12 of anna mar\xC3\xAD" "a");
  EXPECT_EQ(own->pid, getpid());
  EXPECT_FALSE(Abandoned(*own));
}

}  // namespace
}  // namespace folvex::ocr_program
