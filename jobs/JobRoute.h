#pragma once
// The road a job's pages take, from the OCR mode and the "Text Recognition" box:
//   Off    - the station builds the PDF from "image.tif" and delivers it;
//   Local  - one page file each ("image-<n>.tif") for the local OCR program;
//   Remote - "image.tif" goes into the remote OCR service's queue.
// The route is fixed when a job starts and kept with it, so that ticking or unticking
// the box while the job is open changes nothing for that job.
namespace folvex {
class frmScanner;
}

namespace folvex::jobs {

// None while no job has fixed a route.
enum class Route { None, Off, Local, Remote };

// The route a job starting now would take: the OCR mode it would have
// (ocr::ChosenMode); None while no mode is chosen.
Route ChosenRoute(const frmScanner& window);
// Fixes the route of the job that is starting (ChosenRoute).
void FixJobRoute(frmScanner& window);
// The current job's route as fixed at its start (as chosen now when none was fixed).
Route JobRoute(const frmScanner& window);
// The job is over (closed, cancelled, discarded): no route is fixed.
void ForgetJobRoute(frmScanner& window);

}  // namespace folvex::jobs
