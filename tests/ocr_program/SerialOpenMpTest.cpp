// The OpenMP regions of the program run on the calling thread: every section once, in
// order, a region inside a section with its own sections, and a loop over its whole range,
// with no team of libgomp's around them.
#include <gtest/gtest.h>
#include <omp.h>

#include <thread>
#include <vector>

namespace folvex::ocr_program::testing {
namespace {

TEST(SerialOpenMp, SectionsAndLoopsRunWholeInOrderOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::vector<int> levels;  // of nested teams, as libgomp counts them
  const auto run = [&](int section) {
    ran.push_back(section);
    threads.push_back(std::this_thread::get_id());
    levels.push_back(omp_get_level());
  };
#pragma omp parallel sections num_threads(4)
  {
#pragma omp section
    run(1);
#pragma omp section
    {
      run(2);
#pragma omp parallel sections num_threads(2)
      {
#pragma omp section
        run(21);
#pragma omp section
        run(22);
      }
    }
#pragma omp section
    run(3);
#pragma omp section
    run(4);
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 21, 22, 3, 4}));
  EXPECT_EQ(levels, std::vector<int>(6, 0));

  std::vector<int> counts(100, 0);
#pragma omp parallel for num_threads(4)
  for (int k = 0; k < 100; ++k) {
    ++counts[k];
    if (k % 10 == 0) {
      threads.push_back(std::this_thread::get_id());
      levels.push_back(omp_get_level());
    }
  }
  EXPECT_EQ(counts, std::vector<int>(100, 1));
  EXPECT_EQ(levels, std::vector<int>(16, 0));
  for (const std::thread::id& thread : threads) EXPECT_EQ(thread, caller);
}

}  // namespace
}  // namespace folvex::ocr_program::testing
