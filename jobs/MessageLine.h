#pragma once
// The yellow message line under the status line: the legend of the red marker labels,
// or, after a close, where the document went, until the next job starts.
namespace folvex::jobs {

inline constexpr const char* kMarkerLegend =
    "The red arrow beside the Scanner Settings indicates non-default settings.";

}  // namespace folvex::jobs
