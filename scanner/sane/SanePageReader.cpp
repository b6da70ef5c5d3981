/*
 * Reads one scanned page from a SANE device into a PageImage. ReadSanePage starts each frame,
 * takes its parameters, reads its bytes with ReadFrame and lays them into the page with Lay. It
 * repeats this until the device marks the last frame. A three-pass scan sends red, green and blue
 * frames that fill the channels of one 24-bit page. Any status other than good ends the page
 * through Ended.
 */
#include "scanner/sane/SanePageReader.h"

#include <cstring>
#include <vector>

namespace folvex {

namespace {

constexpr SANE_Int kReadChunk = 64 * 1024;

PageResult Ended(SANE_Status status) {
  PageResult result;
  // No-documents and EOF both end as NoDocuments; any status not listed counts as a device
  // failure, and the report keeps SANE's own text.
  switch (status) {
    case SANE_STATUS_NO_DOCS:
    case SANE_STATUS_EOF:
      result.status = PageStatus::NoDocuments;
      break;
    case SANE_STATUS_CANCELLED:
      result.status = PageStatus::Cancelled;
      break;
    case SANE_STATUS_JAMMED:
    case SANE_STATUS_COVER_OPEN:
      result.status = PageStatus::PaperProblem;
      break;
    default:
      result.status = PageStatus::DeviceFailure;
      break;
  }
  result.report = sane_strstatus(status);
  return result;
}

PageResult Failed(const std::string& report) {
  PageResult result;
  result.status = PageStatus::DeviceFailure;
  result.report = report;
  return result;
}

// One frame's bytes, up to the end of the frame.
SANE_Status ReadFrame(SaneDevice& device, const SANE_Parameters& p, std::vector<uint8_t>& data) {
  data.clear();
  if (p.lines > 0) data.reserve(static_cast<size_t>(p.bytes_per_line) * p.lines);
  std::vector<SANE_Byte> chunk(kReadChunk);
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status status = device.Read(chunk.data(), kReadChunk, length);
    // EOF closes the frame and counts as success; the bytes gathered so far are the frame.
    if (status == SANE_STATUS_EOF) return SANE_STATUS_GOOD;
    if (status != SANE_STATUS_GOOD) return status;
    data.insert(data.end(), chunk.begin(), chunk.begin() + length);
  }
}

// One sample as eight bits. At one bit, grey frames mean 1 = black, colour frames
// 1 = full intensity; sixteen-bit samples are in the machine's byte order.
uint8_t Sample(const uint8_t* row, size_t index, int depth, bool oneIsBlack) {
  switch (depth) {
    case 1: {
      const bool set = row[index / 8] & (0x80 >> (index % 8));
      // For grey a set bit becomes 0x00, black; for colour it becomes 0xFF.
      return set != oneIsBlack ? 0xFF : 0x00;
    }
    case 16: {
      uint16_t value;
      std::memcpy(&value, row + 2 * index, sizeof value);
      // Only the high byte is kept: 0x1234 becomes 0x12.
      return static_cast<uint8_t>(value >> 8);
    }
    default:
      return row[index];
  }
}

// A frame's data laid into the page: one bit grey as it is, other grey as eight bits,
// RGB (or one channel of a three-pass scan) as 24 bits.
void Lay(const SANE_Parameters& p, int lines, const std::vector<uint8_t>& data, PageImage& page) {
  for (int y = 0; y < lines; ++y) {
    const uint8_t* source = data.data() + static_cast<size_t>(p.bytes_per_line) * y;
    uint8_t* target = page.Row(y);
    switch (p.format) {
      case SANE_FRAME_GRAY:
        if (p.depth == 1)
          std::memcpy(target, source, page.BytesPerRow());  // padding beyond the pixels dropped
        else
          for (int x = 0; x < p.pixels_per_line; ++x) target[x] = Sample(source, x, p.depth, true);
        break;
      case SANE_FRAME_RGB:
        for (int i = 0; i < 3 * p.pixels_per_line; ++i) target[i] = Sample(source, i, p.depth, false);
        break;
      default: {
        // Relies on SANE_FRAME_RED, GREEN and BLUE being consecutive, so red lands in channel 0
        // and blue in channel 2.
        const int channel = p.format - SANE_FRAME_RED;
        for (int x = 0; x < p.pixels_per_line; ++x) target[3 * x + channel] = Sample(source, x, p.depth, false);
      }
    }
  }
}

}  // namespace

PageResult ReadSanePage(SaneDevice& device, double xDpi, double yDpi) {
  PageResult result;
  std::vector<uint8_t> data;
  for (bool lastFrame = false; !lastFrame;) {
    SANE_Status status = device.Start();
    if (status != SANE_STATUS_GOOD) return Ended(status);
    SANE_Parameters p{};
    status = device.Parameters(p);
    if (status != SANE_STATUS_GOOD) return Ended(status);
    status = ReadFrame(device, p, data);
    if (status != SANE_STATUS_GOOD) return Ended(status);
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return Failed("The scanner delivered an empty image");
    // With the line count unknown (negative), it comes from the data: 10000 bytes at 2500 a line
    // make 4 lines, and a trailing partial line is dropped.
    const int lines = p.lines >= 0 ? p.lines : static_cast<int>(data.size() / p.bytes_per_line);
    if (lines <= 0 || data.size() < static_cast<size_t>(p.bytes_per_line) * lines)
      return Failed("The scanner delivered less image data than it announced");

    PageImage& page = result.image;
    const int bits = p.format == SANE_FRAME_GRAY ? (p.depth == 1 ? 1 : 8) : 24;
    // The first frame sizes the page; later frames of a three-pass scan must match it.
    if (page.pixels.empty()) page = PageImage::Blank(p.pixels_per_line, lines, bits, xDpi);
    if (page.width != p.pixels_per_line || page.height != lines || page.bitsPerPixel != bits)
      return Failed("The frames of a scanned page differ in size");
    page.yDpi = yDpi;
    Lay(p, lines, data, page);
    lastFrame = p.last_frame;
  }
  return result;
}

}  // namespace folvex
