/*
 * Maps the chosen OCR mode to a job route, and keeps the route fixed in scanJob.jobRoute from a
 * job's start until it is forgotten.
 */
#include "jobs/JobRoute.h"

#include "jobs/ScanJob.h"
#include "ocr/OcrMode.h"
#include "window/frmScanner.h"

namespace folvex::jobs {

Route ChosenRoute(const frmScanner& window) {
  switch (ocr::ChosenMode(window)) {
    case ocr::OcrMode::Off:
      return Route::Off;
    case ocr::OcrMode::Local:
      return Route::Local;
    case ocr::OcrMode::Remote:
      return Route::Remote;
    case ocr::OcrMode::Unchosen:
      break;
  }
  return Route::None;
}

void FixJobRoute(frmScanner& window) { window.scanJob.jobRoute = ChosenRoute(window); }

Route JobRoute(const frmScanner& window) {
  // None in jobRoute means no route is fixed, so the mode chosen now is answered.
  return window.scanJob.jobRoute == Route::None ? ChosenRoute(window) : window.scanJob.jobRoute;
}

void ForgetJobRoute(frmScanner& window) { window.scanJob.jobRoute = Route::None; }

}  // namespace folvex::jobs
