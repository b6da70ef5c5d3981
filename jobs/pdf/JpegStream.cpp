/*
 * Reads JPEG marker segments to learn the frame size, component count, JFIF density and Adobe
 * transform flag without decoding any image data. It can also join a separate tables stream into
 * an abbreviated stream. ReadJpegFrame walks segments by their lengths from the start marker to
 * the start-of-scan header, then checks that the data ends with the end marker. Both functions
 * throw PdfError, prefixed with the caller's description of the data.
 */
#include "jobs/pdf/JpegStream.h"

#include <cstdint>

#include "jobs/pdf/PdfError.h"

namespace folvex {

namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kJfif = 0xE0;
constexpr uint8_t kAdobe = 0xEE;

// The cast through uint8_t keeps bytes at or above 0x80 from becoming negative when char is
// signed.
int Byte(const std::string& data, size_t at) { return static_cast<uint8_t>(data[at]); }
int Word(const std::string& data, size_t at) { return Byte(data, at) << 8 | Byte(data, at + 1); }

bool IsFrameHeader(int marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Offset of the first marker after the start marker, checking that the stream has one.
size_t AfterStart(const std::string& data, const std::string& what) {
  if (data.size() < 4 || Byte(data, 0) != 0xFF || Byte(data, 1) != kStartOfImage)
    throw PdfError(what + ": not a JPEG stream");
  return 2;
}

}  // namespace

JpegFrame ReadJpegFrame(const std::string& data, const std::string& what) {
  size_t at = AfterStart(data, what);
  JpegFrame frame;
  bool scan = false;
  while (!scan) {
    while (at < data.size() && Byte(data, at) == 0xFF && at + 1 < data.size() && Byte(data, at + 1) == 0xFF) ++at;
    if (at + 4 > data.size() || Byte(data, at) != 0xFF) throw PdfError(what + ": damaged JPEG stream");
    const int marker = Byte(data, at + 1);
    const size_t length = Word(data, at + 2);
    const size_t body = at + 4;
    // The length counts its own two bytes, so the segment must fit within the data.
    if (length < 2 || at + 2 + length > data.size()) throw PdfError(what + ": damaged JPEG stream");
    if (IsFrameHeader(marker) && length >= 8) {
      // The frame header body is a precision byte followed by height, width and component count.
      frame.height = Word(data, body + 1);
      frame.width = Word(data, body + 3);
      frame.components = Byte(data, body + 5);
    } else if (marker == kJfif && length >= 16 && data.compare(body, 5, std::string("JFIF\0", 5)) == 0) {
      const int units = Byte(data, body + 7);
      // Unit 1 is dots per inch and unit 2 is dots per cm: for example, 118 per cm becomes 299.72
      // dpi. Unit 0 is only an aspect ratio, so the dpi is left at 0.
      const double perInch = units == 1 ? 1 : units == 2 ? 2.54 : 0;
      frame.xDpi = Word(data, body + 8) * perInch;
      frame.yDpi = Word(data, body + 10) * perInch;
    } else if (marker == kAdobe && length >= 14 && data.compare(body, 5, "Adobe") == 0) {
      frame.adobeTransformNone = Byte(data, body + 11) == 0;
    }
    // The walk stops after the start-of-scan header; the entropy-coded data after it is not
    // parsed.
    scan = marker == kStartOfScan;
    at += 2 + length;
  }
  size_t end = data.size();
  while (end > at && data[end - 1] == 0) --end;  // some writers pad after the end marker
  if (end < at + 2 || Byte(data, end - 2) != 0xFF || Byte(data, end - 1) != kEndOfImage)
    throw PdfError(what + ": JPEG stream cut short (no end marker)");
  if (frame.width <= 0 || frame.height <= 0 || frame.components <= 0)
    throw PdfError(what + ": JPEG stream without a usable frame header");
  return frame;
}

std::string WithJpegTables(const std::string& tables, const std::string& stream) {
  AfterStart(tables, "JPEG tables");
  AfterStart(stream, "JPEG stream");
  size_t tablesEnd = tables.size();
  // AfterStart guarantees at least four bytes, so the tables' trailing end marker, when present,
  // can be dropped safely.
  if (Byte(tables, tablesEnd - 2) == 0xFF && Byte(tables, tablesEnd - 1) == kEndOfImage) tablesEnd -= 2;
  std::string whole = stream.substr(0, 2);
  whole.append(tables, 2, tablesEnd - 2);
  // For example, FFD8 plus tables plus FFD9, joined with FFD8 plus frame and scan plus FFD9, gives
  // FFD8 plus tables plus frame and scan plus FFD9.
  whole.append(stream, 2, std::string::npos);
  return whole;
}

}  // namespace folvex
