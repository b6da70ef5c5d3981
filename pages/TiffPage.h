#pragma once
// One page as it goes into a TIFF file: its fields and its image data as one strip,
// already compressed. The appender adds the strip's offset and byte count.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pages/JpegDecoder.h"

namespace folvex::pages {

enum TiffFieldType : uint16_t { kTiffShort = 3, kTiffLong = 4, kTiffRational = 5, kTiffUndefined = 7 };

struct TiffField {
  uint16_t tag = 0;
  uint16_t type = kTiffShort;
  // Shorts and longs: the values; rationals: numerator and denominator pairs.
  std::vector<uint32_t> numbers;
  std::string bytes;  // kTiffUndefined only

  uint32_t Count() const;
};

struct TiffPage {
  std::vector<TiffField> fields;  // without StripOffsets and StripByteCounts
  std::string strip;

  void Set(uint16_t tag, uint16_t type, std::vector<uint32_t> numbers);
  // A resolution as a rational (whole numbers as n/1).
  void SetRational(uint16_t tag, double value);
  void SetBytes(uint16_t tag, std::string bytes);
  // The value of a short or long field with one value; fallback when it is absent.
  uint32_t Number(uint16_t tag, uint32_t fallback) const;
};

// A baseline JPEG stream in grey, or in YCbCr with its subsampling, as a TIFF JPEG page
// holding the stream as it is; none for any other stream.
std::optional<TiffPage> JpegAsTiffPage(const JpegFacts& facts, std::string stream);

}  // namespace folvex::pages
