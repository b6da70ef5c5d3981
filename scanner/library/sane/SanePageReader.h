#pragma once
// Reads one page from a SANE device: sane_start (waiting while the device warms up),
// every frame of the page, and SANE's data converted into page rows.
#include "scanner/library/ScanSource.h"
#include "scanner/library/sane/SaneDevice.h"

namespace folvex::scanner::library {

// Scans the next page into the receiver: row by row as the device delivers them when
// the page is one frame of known height, otherwise once every frame is in. A status
// other than SANE_STATUS_GOOD becomes the matching page status with SANE's text as the
// report; feeder tells where a jam happened. sane_cancel is made only to start again
// after sane_start answered SANE_STATUS_INVAL.
PageResult ReadSanePage(SaneDevice& device, double xDpi, double yDpi, bool feeder, PageReceiver& receiver);

}  // namespace folvex::scanner::library
