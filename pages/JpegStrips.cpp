#include "pages/JpegStrips.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pages/JpegDecoder.h"

namespace folvex::pages {

namespace {

constexpr uint8_t kStart = 0xD8, kEnd = 0xD9, kScan = 0xDA, kRestartInterval = 0xDD;

uint8_t At(const std::string& data, size_t i) { return static_cast<uint8_t>(data[i]); }
unsigned Be16(const std::string& data, size_t i) { return unsigned{At(data, i)} << 8 | At(data, i + 1); }
void PutBe16(std::string& data, size_t i, unsigned value) {
  data[i] = static_cast<char>(value >> 8);
  data[i + 1] = static_cast<char>(value & 0xFF);
}

// One strip's stream taken apart: its marker segments up to and including the scan
// header, the frame among them, and where its coded data lies.
struct StripStream {
  std::string header;  // the segments after the start marker, the scan header last
  size_t frame = 0;    // where the frame header starts in header
  size_t scan = 0;     // where the scan header starts in header
  bool haveFrame = false;
  size_t dataBegin = 0, dataEnd = 0;  // the coded data in the strip
};

// Where the first marker in coded data lies from pos: a 0xFF followed by a byte that is
// neither 0 (a stuffed 0xFF) nor 0xFF (a fill byte), or one that ends the data. The size
// of the data when there is none. Coded data holds a 0xFF every few dozen bytes, so the
// bytes are tested sixteen at a time, and one at a time only in the block with a marker.
size_t NextMarker(const std::string& data, size_t pos) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const size_t size = data.size();
  for (; pos + 17 <= size; pos += 16) {
    Bytes here, next;
    std::memcpy(&here, bytes + pos, sizeof here);
    std::memcpy(&next, bytes + pos + 1, sizeof next);
    const auto markers = (here == 0xFF) & (next != 0) & (next != 0xFF);
    uint64_t halves[2];
    std::memcpy(halves, &markers, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; pos < size; ++pos)
    if (bytes[pos] == 0xFF && (pos + 1 == size || (bytes[pos + 1] != 0 && bytes[pos + 1] != 0xFF))) return pos;
  return size;
}

bool Parse(const std::string& strip, StripStream& out, std::string& why) {
  if (strip.size() < 4 || At(strip, 0) != 0xFF || At(strip, 1) != kStart) {
    why = "a strip does not start as a JPEG stream";
    return false;
  }
  size_t pos = 2;
  for (;;) {
    if (pos + 4 > strip.size() || At(strip, pos) != 0xFF) {
      why = "a strip's markers are damaged";
      return false;
    }
    while (pos + 4 <= strip.size() && At(strip, pos + 1) == 0xFF) ++pos;  // fill bytes
    const uint8_t marker = At(strip, pos + 1);
    if (marker == kStart || marker == kEnd || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      why = "a strip's markers are damaged";
      return false;
    }
    const size_t end = pos + 2 + Be16(strip, pos + 2);
    if (end > strip.size() || end < pos + 4) {
      why = "a strip's markers are damaged";
      return false;
    }
    if (marker == kRestartInterval) {
      why = "a strip has restart markers of its own";
      return false;
    }
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Sequential Huffman coding at 8 bits only: that is what a restart interval joins.
      if ((marker != 0xC0 && marker != 0xC1) || out.haveFrame || end - pos < 10 || At(strip, pos + 4) != 8) {
        why = "a strip is not sequential Huffman coding at 8 bits";
        return false;
      }
      out.frame = out.header.size();
      out.haveFrame = true;
    }
    if (marker == kScan) out.scan = out.header.size();
    out.header.append(strip, pos, end - pos);
    pos = end;
    if (marker == kScan) break;
  }
  if (!out.haveFrame) {
    why = "a strip has no frame header";
    return false;
  }
  // The coded data runs to the end marker: a 0xFF in it is followed by 0 (a stuffed
  // byte) or is a fill byte; any other marker there (a restart, another scan) stops the
  // join.
  out.dataBegin = pos;
  const size_t marker = NextMarker(strip, pos);
  if (marker + 1 >= strip.size()) {
    why = "a strip does not end with its end marker";
    return false;
  }
  if (At(strip, marker + 1) != kEnd) {
    why = "a strip holds markers inside its coded data";
    return false;
  }
  size_t end = marker;  // fill bytes before the end marker are not data
  while (end > pos && At(strip, end - 1) == 0xFF) --end;
  out.dataEnd = end;
  // Writers may pad after the end marker with zeros; nothing else may follow.
  for (size_t i = marker + 2; i < strip.size(); ++i)
    if (At(strip, i) != 0) {
      why = "a strip has data after its end marker";
      return false;
    }
  return true;
}

}  // namespace

std::string JoinJpegStrips(const JpegStripPage& page, const std::vector<std::string>& strips, std::string& why) {
  if (page.width == 0 || page.height == 0 || page.height > 0xFFFF || page.rowsPerStrip == 0 || strips.empty() ||
      strips.size() != (page.height + page.rowsPerStrip - 1) / page.rowsPerStrip) {
    why = "the strips do not cover the page";
    return {};
  }
  std::vector<StripStream> parsed(strips.size());
  for (size_t i = 0; i < strips.size(); ++i)
    if (!Parse(strips[i], parsed[i], why)) return {};

  // Every strip must carry the first one's segments, its frame's height aside.
  const auto sameButHeight = [](StripStream s) {
    PutBe16(s.header, s.frame + 5, 0);
    return s.header;
  };
  const std::string shared = sameButHeight(parsed[0]);
  for (size_t i = 0; i < strips.size(); ++i) {
    const StripStream& s = parsed[i];
    const unsigned rows = std::min(page.rowsPerStrip, page.height - static_cast<unsigned>(i) * page.rowsPerStrip);
    if (Be16(s.header, s.frame + 5) != rows || Be16(s.header, s.frame + 7) != page.width) {
      why = "a strip's frame is not the size of its rows";
      return {};
    }
    if (i > 0 && sameButHeight(s) != shared) {
      why = "the strips' tables or frames differ";
      return {};
    }
  }

  // One strip's blocks form one restart interval; all but the last strip must hold whole
  // rows of blocks. A scan of one component codes one 8 x 8 block at a time.
  const std::string& header = parsed[0].header;
  const size_t frame = parsed[0].frame;
  const unsigned components = At(header, frame + 9);
  unsigned mostH = 1, mostV = 1;
  for (unsigned c = 0; c < components && frame + 12 + 3 * c <= header.size(); ++c) {
    const uint8_t sampling = At(header, frame + 11 + 3 * c);
    mostH = std::max<unsigned>(mostH, sampling >> 4);
    mostV = std::max<unsigned>(mostV, sampling & 0x0F);
  }
  const unsigned blockWidth = components == 1 ? 8 : 8 * mostH, blockHeight = components == 1 ? 8 : 8 * mostV;
  const uint64_t interval = uint64_t{(page.width + blockWidth - 1) / blockWidth} * (page.rowsPerStrip / blockHeight);
  if (strips.size() > 1 && (page.rowsPerStrip % blockHeight != 0 || interval == 0 || interval > 0xFFFF)) {
    why = "a strip's rows are not a restart interval";
    return {};
  }

  size_t size = 8 + page.tables.size() + header.size();
  for (const StripStream& s : parsed) size += s.dataEnd - s.dataBegin + 2;
  std::string joined;
  joined.reserve(size);
  joined += "\xFF\xD8";
  joined += JpegTablesBody(page.tables);
  const size_t at = joined.size();
  const size_t scan = parsed[0].scan;
  joined.append(header, 0, scan);
  PutBe16(joined, at + frame + 5, page.height);
  if (strips.size() > 1) {
    joined += "\xFF\xDD";
    joined += '\0';
    joined += '\x04';
    joined += static_cast<char>(interval >> 8);
    joined += static_cast<char>(interval & 0xFF);
  }
  joined.append(header, scan, std::string::npos);
  for (size_t i = 0; i < strips.size(); ++i) {
    if (i > 0) {
      joined += '\xFF';
      joined += static_cast<char>(0xD0 + (i - 1) % 8);
    }
    joined.append(strips[i], parsed[i].dataBegin, parsed[i].dataEnd - parsed[i].dataBegin);
  }
  joined += "\xFF\xD9";
  return joined;
}

}  // namespace folvex::pages
