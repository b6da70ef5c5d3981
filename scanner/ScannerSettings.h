#pragma once
// The scanner's settings as the window's lists show them, sent to the open source: what
// GetCaps runs when a scanner is opened, and what a list's click runs again.
#include <cstdint>

namespace folvex {
class frmScanner;
}

namespace folvex::scanner {

// Learns what the opened source can do (the first time for a scanner) and sends it every
// setting below; a source whose dialog cannot be hidden gets none.
void GetCaps(frmScanner& window);
void SetPaperSource(frmScanner& window);
void SetDuplex(frmScanner& window);
void SetColor(frmScanner& window);
void SetResolution(frmScanner& window);
// The format of the page files the scanner writes (sFileFormat): TIFF wherever the
// source offers it.
void GetFileFormat(frmScanner& window);
// The marker beside the resolution list; with flag set text recognition is ticked again
// at 200 dpi or more.
void SetResLabel(frmScanner& window, int32_t resolution, bool flag);

}  // namespace folvex::scanner
