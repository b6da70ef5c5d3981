#include "scanner/library/sane/SanePageReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "scanner/library/ScannerLog.h"

namespace folvex::scanner::library {

namespace {

constexpr SANE_Int kReadChunk = 64 * 1024;
// A lamp not ready yet: ask again later. sane.h reserves the code but keeps its name
// out of reach (behind "#if 0"); backends answer it all the same.
constexpr SANE_Status kWarmingUp = static_cast<SANE_Status>(12);

PageResult Ended(SANE_Status status, bool feeder) {
  PageResult result;
  if (status == kWarmingUp) {
    result.status = PageStatus::NotReady;
    result.report = "The lamp is warming up";
    return result;
  }
  result.report = sane_strstatus(status);
  switch (status) {
    case SANE_STATUS_NO_DOCS:
    case SANE_STATUS_EOF:
      result.status = PageStatus::NoDocuments;
      break;
    case SANE_STATUS_CANCELLED:
      result.status = PageStatus::Cancelled;
      break;
    case SANE_STATUS_JAMMED:
      result.status = PageStatus::PaperProblem;
      // SANE's text names the feeder whatever the paper path.
      if (!feeder) result.report = "Paper jam in the scanner";
      break;
    case SANE_STATUS_COVER_OPEN:
      result.status = PageStatus::PaperProblem;
      break;
    case SANE_STATUS_INVAL:
      // The scan cannot start with the options as they are: the user can change them.
      result.status = PageStatus::PaperProblem;
      result.optionsChanged = true;
      result.report = std::string("it cannot scan with its current settings (") + sane_strstatus(status) + ")";
      break;
    default:
      result.status = PageStatus::DeviceFailure;
      break;
  }
  return result;
}

PageResult Failed(const std::string& report) {
  PageResult result;
  result.status = PageStatus::DeviceFailure;
  result.report = report;
  return result;
}

// Starts a frame, waiting while the device warms up (the warming-up status is
// answered when the receiver would wait no longer). When the first frame cannot start
// with the options as they are (SANE_STATUS_INVAL) the device is set back to idle and
// asked once more: a device left in the middle of a scan answers so as well.
SANE_Status StartFrame(SaneDevice& device, bool firstFrame, PageReceiver& receiver, bool& optionsChanged) {
  for (bool retried = false;;) {
    SANE_Status status = device.Start();
    while (status == kWarmingUp) {
      if (!receiver.WaitForWarmUp()) return status;
      status = device.Start();
    }
    if (status != SANE_STATUS_INVAL || retried || !firstFrame) return status;
    optionsChanged = true;
    ScannerTrace("The device could not start with its options as they were; starting again.");
    device.Cancel();
    retried = true;
  }
}

// One sample as eight bits. At one bit, grey frames mean 1 = black, colour frames
// 1 = full intensity; sixteen-bit samples are in the machine's byte order.
uint8_t Sample(const uint8_t* row, size_t index, int depth, bool oneIsBlack) {
  switch (depth) {
    case 1: {
      const bool set = row[index / 8] & (0x80 >> (index % 8));
      return set != oneIsBlack ? 0xFF : 0x00;
    }
    case 16: {
      uint16_t value;
      std::memcpy(&value, row + 2 * index, sizeof value);
      return static_cast<uint8_t>(value >> 8);
    }
    default:
      return row[index];
  }
}

// One line of a frame laid into a page row: one bit grey as it is (the padding beyond
// the pixels dropped), other grey as eight bits, RGB (or one channel of a three-pass
// scan) as 24 bits.
void Lay(const SANE_Parameters& p, const uint8_t* source, uint8_t* target, size_t bytesPerRow) {
  switch (p.format) {
    case SANE_FRAME_GRAY:
      if (p.depth == 1)
        std::memcpy(target, source, bytesPerRow);
      else
        for (int x = 0; x < p.pixels_per_line; ++x) target[x] = Sample(source, x, p.depth, true);
      break;
    case SANE_FRAME_RGB:
      for (int i = 0; i < 3 * p.pixels_per_line; ++i) target[i] = Sample(source, i, p.depth, false);
      break;
    default: {
      const int channel = p.format - SANE_FRAME_RED;
      for (int x = 0; x < p.pixels_per_line; ++x) target[3 * x + channel] = Sample(source, x, p.depth, false);
    }
  }
}

int BitsOf(const SANE_Parameters& p) { return p.format == SANE_FRAME_GRAY ? (p.depth == 1 ? 1 : 8) : 24; }

// Reads a frame to its end, handing each whole line to take.
template <class TakeLine>
SANE_Status ReadLines(SaneDevice& device, const SANE_Parameters& p, TakeLine&& take) {
  std::vector<SANE_Byte> chunk(kReadChunk);
  std::vector<uint8_t> line(p.bytes_per_line);
  size_t filled = 0;
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status status = device.Read(chunk.data(), kReadChunk, length);
    if (status == SANE_STATUS_EOF) return SANE_STATUS_GOOD;
    if (status != SANE_STATUS_GOOD) return status;
    for (SANE_Int at = 0; at < length;) {
      const size_t part = std::min<size_t>(line.size() - filled, length - at);
      std::memcpy(line.data() + filled, chunk.data() + at, part);
      filled += part;
      at += static_cast<SANE_Int>(part);
      if (filled == line.size()) {
        take(line.data());
        filled = 0;
      }
    }
  }
}

bool Usable(const SANE_Parameters& p) { return p.pixels_per_line > 0 && p.bytes_per_line > 0; }

// A page of one frame whose height the device tells: each line goes on as it arrives.
PageResult StreamFrame(SaneDevice& device, const SANE_Parameters& p, double xDpi, double yDpi, bool feeder,
                       PageReceiver& receiver) {
  const pages::PageShape shape{p.pixels_per_line, p.lines, BitsOf(p), xDpi, yDpi};
  receiver.Begin(shape);
  std::vector<uint8_t> row(shape.BytesPerRow());
  int rows = 0;
  const SANE_Status status = ReadLines(device, p, [&](const uint8_t* line) {
    if (rows == shape.height) return;  // lines beyond the announced height are not part of the page
    Lay(p, line, row.data(), row.size());
    receiver.Row(row.data());
    ++rows;
  });
  if (status != SANE_STATUS_GOOD) return Ended(status, feeder);
  if (rows < shape.height) return Failed("The scanner delivered less image data than it announced");
  return {};
}

// A page of several frames (three-pass colour) or of a height the device does not
// tell (a hand scanner): the frames are gathered into the page first.
PageResult GatherFrames(SaneDevice& device, SANE_Parameters p, double xDpi, double yDpi, bool feeder,
                        PageReceiver& receiver, bool& optionsChanged) {
  pages::PageImage page;
  for (bool firstFrame = true;; firstFrame = false) {
    if (!firstFrame) {
      const SANE_Status status = StartFrame(device, false, receiver, optionsChanged);
      if (status != SANE_STATUS_GOOD) return Ended(status, feeder);
      if (device.Parameters(p) != SANE_STATUS_GOOD || !Usable(p)) return Failed("The scanner delivered an empty image");
    }
    std::vector<uint8_t> data;
    if (p.lines > 0) data.reserve(static_cast<size_t>(p.bytes_per_line) * p.lines);
    const SANE_Status status =
        ReadLines(device, p, [&](const uint8_t* line) { data.insert(data.end(), line, line + p.bytes_per_line); });
    if (status != SANE_STATUS_GOOD) return Ended(status, feeder);
    const int lines = p.lines >= 0 ? p.lines : static_cast<int>(data.size() / p.bytes_per_line);
    if (lines <= 0 || data.size() < static_cast<size_t>(p.bytes_per_line) * lines)
      return Failed("The scanner delivered less image data than it announced");

    if (page.pixels.empty()) page = pages::PageImage::Blank(p.pixels_per_line, lines, BitsOf(p), xDpi);
    if (page.width != p.pixels_per_line || page.height != lines || page.bitsPerPixel != BitsOf(p))
      return Failed("The frames of a scanned page differ in size");
    page.yDpi = yDpi;
    for (int y = 0; y < lines; ++y)
      Lay(p, data.data() + static_cast<size_t>(p.bytes_per_line) * y, page.Row(y), page.BytesPerRow());
    if (p.last_frame) break;
  }
  DeliverPage(page, receiver);
  return {};
}

}  // namespace

PageResult ReadSanePage(SaneDevice& device, double xDpi, double yDpi, bool feeder, PageReceiver& receiver) {
  bool optionsChanged = false;
  PageResult result;
  SANE_Parameters p{};
  SANE_Status status = StartFrame(device, true, receiver, optionsChanged);
  if (status == SANE_STATUS_GOOD) status = device.Parameters(p);
  if (status != SANE_STATUS_GOOD) {
    result = Ended(status, feeder);
  } else if (!Usable(p)) {
    result = Failed("The scanner delivered an empty image");
  } else if (p.last_frame && p.lines > 0 && (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB)) {
    result = StreamFrame(device, p, xDpi, yDpi, feeder, receiver);
  } else {
    result = GatherFrames(device, p, xDpi, yDpi, feeder, receiver, optionsChanged);
  }
  result.optionsChanged |= optionsChanged;
  return result;
}

}  // namespace folvex::scanner::library
