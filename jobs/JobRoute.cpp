#include "jobs/JobRoute.h"

#include "ocr/OcrMode.h"
#include "window/frmScanner.h"

namespace folvex::jobs {

void FixJobRoute(frmScanner& window) { window.jobRoute = ocr::ChosenRoute(window); }

Route JobRoute(const frmScanner& window) {
  return window.jobRoute == Route::None ? ocr::ChosenRoute(window) : window.jobRoute;
}

void ForgetJobRoute(frmScanner& window) { window.jobRoute = Route::None; }

}  // namespace folvex::jobs
