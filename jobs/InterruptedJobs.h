#pragma once
// The jobs of a station that was stopped mid-job (a crash, a kill, a power cut).
#include <string>

namespace folvex {

// Moves every job folder of the scan work folder that holds page files and no marker
// saying the job left the station into the error folder (first free job<M> from its
// own number), and logs each. A job that cannot be moved stays whole where it is, and
// one box tells the user which jobs could not be rescued and where they still lie. A
// leftover that an earlier start copied already (it could not be deleted) is not copied
// again.
void RecoverInterruptedJobs(const std::string& tempPath, const std::string& errorPath);

}  // namespace folvex
