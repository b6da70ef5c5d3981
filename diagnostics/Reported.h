#pragma once
// The generic handling every handler runs under: a failure inside the body is reported
// once through GenericErrorSub with the handler's name and the step that failed, and the
// handler ends there.
#include <cstdint>

#include "base/StationError.h"
#include "diagnostics/ErrorReport.h"

namespace folvex::diagnostics {

// The number of the step a handler is at; set it before each step.
struct Step {
  int16_t line = 0;
  void operator()(int16_t n) { line = n; }
};

// Runs body(step); true when it finished, false when a failure was reported.
template <class Body>
bool RunReported(const char* procedure, Body&& body) {
  Step step;
  try {
    body(step);
    return true;
  } catch (...) {
    const base::ErrorReport error = base::DescribeCurrentException();
    GenericErrorSub(procedure, error.number, step.line, error.description);
    return false;
  }
}

// Runs body and drops any failure: for the steps that go on whatever the step before
// them did.
template <class Body>
void IgnoringFailure(Body&& body) {
  try {
    body();
  } catch (...) {
    // by design: each caller's step is one that the next must not wait for
  }
}

}  // namespace folvex::diagnostics
