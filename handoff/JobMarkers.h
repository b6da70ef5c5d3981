#pragma once
// Marker files in a job folder that say the job has left the station's hands.
// PEER-FIXED: the local OCR program reads the end and cancel markers.
namespace folvex::handoff {

// The local OCR program may take the job: it is complete (content: the page count).
inline constexpr const char* kEndOfJobMarker = "EndOfJob.000";
// The job was cancelled with the OCR box ticked (empty).
inline constexpr const char* kCancelJobMarker = "CancelJob.000";
// The job's page image is in the remote OCR queue (content: the page count). Only the
// station reads it.
inline constexpr const char* kQueuedMarker = "Queued.000";
// The job's PDF was delivered on the Off route; the folder is left only when its
// clean-up failed (content: the page count). Only the station reads it.
inline constexpr const char* kDeliveredMarker = "Delivered.000";

}  // namespace folvex::handoff
