#include "jobs/JobRoute.h"

#include "base/window/frmScanner.h"

namespace folvex::jobs {

Route ChosenRoute(const frmScanner& window) {
  if (window.chkOCR.Value() == 0) return Route::Off;
  switch (window.sOCRMode) {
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

bool TextRecognitionOn(const frmScanner& window) {
  const Route route = ChosenRoute(window);
  return route == Route::Local || route == Route::Remote;
}

void FixJobRoute(frmScanner& window) { window.jobRoute = ChosenRoute(window); }

Route JobRoute(const frmScanner& window) {
  return window.jobRoute == Route::None ? ChosenRoute(window) : window.jobRoute;
}

void ForgetJobRoute(frmScanner& window) { window.jobRoute = Route::None; }

}  // namespace folvex::jobs
