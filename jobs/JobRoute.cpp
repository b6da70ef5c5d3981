#include "jobs/JobRoute.h"

#include "base/Text.h"
#include "base/window/frmScanner.h"

namespace folvex::jobs {

Route ChosenRoute(const frmScanner& window) {
  if (window.chkOCR.Value() == 0 || EqualsIgnoreCase(window.sOCRMode, "Off")) return Route::Off;
  if (EqualsIgnoreCase(window.sOCRMode, "Local")) return Route::Local;
  if (EqualsIgnoreCase(window.sOCRMode, "Remote")) return Route::Remote;
  return Route::None;
}

void FixJobRoute(frmScanner& window) { window.jobRoute = ChosenRoute(window); }

Route JobRoute(const frmScanner& window) {
  return window.jobRoute == Route::None ? ChosenRoute(window) : window.jobRoute;
}

void ForgetJobRoute(frmScanner& window) { window.jobRoute = Route::None; }

}  // namespace folvex::jobs
