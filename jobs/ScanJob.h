#pragma once
// The state of the scan job, written by jobs/ only: its document name, its route, its
// number and page count, and the cancel asked for while it runs. Start-up gives the first
// job its number through BeginJobNumbering.
#include <cstdint>

#include "jobs/JobName.h"
#include "jobs/JobRoute.h"

namespace folvex::jobs {

struct ScanJob {
  int32_t nJobNumber = 0;
  int32_t nScanPageCount = 0;
  JobName sJobName;              // the open job's document name, made at its start
  Route jobRoute = Route::None;  // the open job's route, fixed at its start
  bool bCancelRequested = false;
  bool bCancelAfterRun = false;  // "Cancel Scan" pressed during a run: asked once the run is over
  bool bAddPages = false;
};

// At start-up: the first job is job 1 and no cancel is pending.
inline void BeginJobNumbering(ScanJob& job) {
  job.nJobNumber = 1;
  job.bCancelRequested = false;
}

}  // namespace folvex::jobs
