#pragma once
// The scanner library: TWAIN-style operations over every source the station can use.
// Results are integers (1 or nonzero = yes) unless said; names come back as text.
#include <cstdint>
#include <string>
#include <vector>

namespace folvex {

// Capabilities the station asks for (TWAIN numbers).
enum TwainCap : int {
  ICAP_XRESOLUTION = 0x1118,
  ICAP_PIXELTYPE = 0x0101,
  ICAP_SUPPORTEDSIZES = 0x1122,
  ICAP_IMAGEFILEFORMAT = 0x110C,
};

// Pixel types.
enum TwainPixelType : int { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };

// Paper sizes (ICAP_SUPPORTEDSIZES values).
enum TwainPaperSize : int {
  TWSS_NONE = 0,
  TWSS_A4 = 1,
  TWSS_JISB5 = 2,
  TWSS_USLETTER = 3,
  TWSS_USLEGAL = 4,
  TWSS_A5 = 5,
  TWSS_ISOB4 = 6,
  TWSS_ISOB6 = 7,
  TWSS_USLEDGER = 9,
  TWSS_USEXECUTIVE = 10,
  TWSS_A3 = 11,
  TWSS_ISOB3 = 12,
  TWSS_A6 = 13,
  TWSS_C4 = 14,
  TWSS_C5 = 15,
};

// File formats (ICAP_IMAGEFILEFORMAT values).
enum TwainFileFormat : int { TWFF_TIFF = 0, TWFF_BMP = 2, TWFF_JFIF = 4 };

// TIFF compression codes for TWAIN_SetTiffCompression.
enum TiffCompressionCode : int {
  kTiffNone = 1,
  kTiffGroup4 = 4,
  kTiffLzw = 5,
  kTiffJpeg = 7,
  kTiffDeflate = 8,
  kTiffPackBits = 32773,
};

// A capability's allowed values and its current value. An invalid container stands
// for "no container": it lists nothing.
struct CapContainer {
  bool valid = false;
  std::vector<double> values;
  double current = 0;
};

inline bool CONTAINER_ContainsValue(const CapContainer& c, double value) {
  if (!c.valid) return false;
  for (double v : c.values)
    if (v == value) return true;
  return false;
}
inline double CONTAINER_CurrentValue(const CapContainer& c) { return c.valid ? c.current : 0; }
inline int CONTAINER_IntValue(const CapContainer& c, int index) {
  if (!c.valid || index < 0 || index >= static_cast<int>(c.values.size())) return 0;
  return static_cast<int>(c.values[index]);
}

class ScannerLibrary {
 public:
  virtual ~ScannerLibrary() = default;

  // Sources.
  virtual int TWAIN_IsAvailable() = 0;
  virtual int TWAIN_GetSourceList() = 0;
  virtual std::string TWAIN_NextSourceNameVB() = 0;  // empty when the list is used up
  virtual std::string TWAIN_DefaultSourceNameVB() = 0;
  virtual int TWAIN_SelectImageSource(long hwnd) = 0;
  virtual int TWAIN_OpenDefaultSource() = 0;
  virtual int TWAIN_State() = 0;
  virtual std::string TWAIN_SourceNameVB() = 0;
  virtual int TWAIN_HasControllableUI() = 0;
  virtual int TWAIN_SetIndicators(int flag) = 0;
  virtual int TWAIN_CloseSource() = 0;
  virtual int TWAIN_UnloadSourceManager() = 0;
  virtual void TWAIN_Shutdown() = 0;

  // Capabilities.
  virtual int TWAIN_IsCapAvailable(int cap) = 0;
  virtual CapContainer TWAIN_Get(int cap) = 0;

  // Settings.
  virtual int TWAIN_GetDuplexSupport() = 0;
  virtual int TWAIN_IsDuplexEnabled() = 0;
  virtual int TWAIN_EnableDuplex(int enable) = 0;
  virtual int TWAIN_HasFeeder() = 0;
  virtual int TWAIN_ProbablyHasFlatbed() = 0;
  virtual int TWAIN_IsFeederSelected() = 0;
  virtual int TWAIN_IsFeederLoaded() = 0;
  virtual int TWAIN_SelectFeeder(int feeder) = 0;
  virtual int TWAIN_SetPaperSize(int twss) = 0;
  virtual int TWAIN_SetPixelType(int pixelType) = 0;
  virtual int TWAIN_SetBitDepth(int bits) = 0;
  virtual int TWAIN_GetPixelType() = 0;
  virtual int TWAIN_SetResolution(double dpi) = 0;
  virtual int TWAIN_SetCurrentResolution(double dpi) = 0;
  virtual double TWAIN_GetCurrentResolution() = 0;
  virtual int TWAIN_SetSaveFormat(int format) = 0;

  // Acquisition.
  virtual void TWAIN_ResetImageLayout() = 0;
  virtual int TWAIN_SetTiffCompression(int pixelType, int compression) = 0;
  virtual void TWAIN_SetHideUI(int hide) = 0;
  virtual int TWAIN_SetMultiTransfer(int multi) = 0;
  virtual void TWAIN_SetStopOnEmpty(int stop) = 0;
  // One page into path, in the format its extension names; negative = no page.
  virtual int TWAIN_AcquireToFilename(long hwnd, const std::string& path) = 0;
  virtual int TWAIN_IsDone() = 0;
  // Ends the run under way once the page being scanned is in its file: the scanner feeds
  // no further sheet and the pages delivered stay delivered. Nothing happens outside a run.
  virtual void StopFeed() = 0;
  // What the scanner reported when a jam, an open cover or a double feed ended the last
  // acquisition without a page (the user can clear it and feed the page again); empty
  // when the last acquisition did not end so. The library shows no box for it: the
  // station knows which page of the job to name.
  virtual std::string LastPaperProblem() { return {}; }
};

}  // namespace folvex
