// How many recognition engines a process loads: one per processor, capped by the memory
// the system can give and by an upper bound, never none.
#include <gtest/gtest.h>

#include "ocr_program/Recognisers.h"

namespace folvex::ocr_program::testing {
namespace {

constexpr uint64_t kMegabyte = uint64_t{1} << 20;

TEST(EngineCount, OnePerProcessorWithinMemoryAndTheUpperBound) {
  struct Case {
    int processors;
    std::optional<uint64_t> available;
    int engines;
  };
  const Case cases[] = {
      {2, 8000 * kMegabyte, 2},    // a desk computer: every processor
      {1, 8000 * kMegabyte, 1},
      {64, 256000 * kMegabyte, 16},  // a large server: the upper bound
      {64, std::nullopt, 16},        // memory unknown: processors and bound only
      {4, std::nullopt, 4},
      {8, 350 * kMegabyte, 3},      // short of memory: what it holds
      {8, 50 * kMegabyte, 1},       // hardly any: still one engine
      {8, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.processors) + " processors");
    EXPECT_EQ(EngineCount(c.processors, c.available), c.engines);
  }
}

TEST(EngineCount, ThisMachineTellsItsMemoryAndGetsAtLeastOneEngine) {
  const std::optional<uint64_t> available = AvailableMemoryBytes();
  ASSERT_TRUE(available.has_value());
  EXPECT_GT(*available, 0u);
  const int engines = EngineCount(ProcessorCount(), available);
  EXPECT_GE(engines, 1);
  EXPECT_LE(engines, ProcessorCount());
}

}  // namespace
}  // namespace folvex::ocr_program::testing
