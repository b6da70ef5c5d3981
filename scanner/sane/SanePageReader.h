#pragma once
// Reads one page from a SANE device: sane_start, every frame of the page, and the
// conversion of SANE's data into a page image.
#include "scanner/library/ScanSource.h"
#include "scanner/sane/SaneDevice.h"

namespace folvex {

// Scans the next page. A status other than SANE_STATUS_GOOD becomes the matching
// page status with SANE's text as the report; no sane_cancel is made here.
PageResult ReadSanePage(SaneDevice& device, double xDpi, double yDpi);

}  // namespace folvex
