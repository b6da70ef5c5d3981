/*
 * Reads a JPEG stream's header facts and decodes its rows through libjpeg. Each public call builds
 * its own Decompressor, whose error manager jumps back to the setjmp in ReadHeader or Decode, so a
 * libjpeg error ends as false with the formatted message. DecodeJpeg sizes its one row buffer from
 * JpegRows at the same scale it passes to libjpeg, and checks that the two sizes agree.
 * WithJpegTables and JpegTablesBody splice TIFF's separate tables after a stream's start marker by
 * byte copying alone.
 */
#include "pages/JpegDecoder.h"

#include <vector>

#include "pages/JpegErrors.h"

namespace folvex::pages {

namespace {

// The error manager is installed in the constructor, before jpeg_create_decompress, because
// libjpeg needs err set before create. The created flag lets the destructor destroy only a struct
// that was created.
struct Decompressor {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  bool created = false;
  Decompressor() { errors.Install(reinterpret_cast<j_common_ptr>(&info), nullptr); }
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

bool ReadHeader(Decompressor& d, const std::string& data) {
  // setjmp returns nonzero when OnError jumps back; created may already be true, so the destructor
  // still cleans up.
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jpeg_read_header(&d.info, TRUE);
  return true;
}

bool Decode(Decompressor& d, const std::string& data, int scale, const PageShape& shape, JSAMPLE* row,
            const RowSink& sink) {
  if (!ReadHeader(d, data)) return false;
  // This second jump point is needed because ReadHeader's jump point is gone once it returns;
  // errors raised while decompressing land here.
  if (setjmp(d.errors.jump)) return false;
  d.info.scale_num = 1;
  d.info.scale_denom = static_cast<unsigned>(scale);
  d.info.out_color_space = shape.bitsPerPixel == 8 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&d.info);
  // libjpeg rounds scaled sizes up, as JpegRows does: width 1001 at scale 4 gives 251 in both. The
  // row buffer and the sink rely on shape's size.
  if (static_cast<int>(d.info.output_width) != shape.width || static_cast<int>(d.info.output_height) != shape.height) {
    std::snprintf(d.errors.message, sizeof d.errors.message, "unexpected scaled size");
    return false;
  }
  // Reads one row at a time into the same buffer, so the sink must use each row before the next
  // read overwrites it.
  while (d.info.output_scanline < d.info.output_height) {
    jpeg_read_scanlines(&d.info, &row, 1);
    sink(row);
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

// At least 4 bytes are required so that JpegTablesBody can test the last two bytes after the first
// two.
bool StartsStream(const std::string& data) {
  return data.size() >= 4 && static_cast<uint8_t>(data[0]) == 0xFF && static_cast<uint8_t>(data[1]) == 0xD8;
}

}  // namespace

bool ReadJpegFacts(const std::string& data, JpegFacts& facts, std::string& error) {
  Decompressor d;
  if (!ReadHeader(d, data)) {
    error = d.errors.message;
    return false;
  }
  const jpeg_decompress_struct& info = d.info;
  facts = JpegFacts{};
  facts.width = static_cast<int>(info.image_width);
  facts.height = static_cast<int>(info.image_height);
  facts.components = info.num_components;
  facts.baseline = !info.progressive_mode && !info.arith_code && info.data_precision == 8;
  // Chroma must be at 1 x 1 sampling, and the luma factors must be 1, 2 or 4 with the vertical
  // factor not above the horizontal one. Any other layout leaves yCbCr false.
  if (info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr) {
    const jpeg_component_info* c = info.comp_info;
    const bool chromaFull =
        c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
    const auto allowed = [](int f) { return f == 1 || f == 2 || f == 4; };
    if (chromaFull && allowed(c[0].h_samp_factor) && allowed(c[0].v_samp_factor) &&
        c[0].v_samp_factor <= c[0].h_samp_factor) {
      facts.yCbCr = true;
      facts.hSampling = c[0].h_samp_factor;
      facts.vSampling = c[0].v_samp_factor;
    }
  }
  // JFIF unit 1 is dots per inch and 2 is dots per centimetre; these map to TIFF ResolutionUnit 2
  // and 3.
  if (info.saw_JFIF_marker && (info.density_unit == 1 || info.density_unit == 2) && info.X_density > 0 &&
      info.Y_density > 0)
    facts.dpi = Resolution{static_cast<double>(info.X_density), static_cast<double>(info.Y_density),
                           static_cast<uint16_t>(info.density_unit == 1 ? 2 : 3)};
  facts.adobeTransformNone = info.saw_Adobe_marker && info.Adobe_transform == 0;
  return true;
}

bool JpegStreamEnds(const std::string& data) {
  // Trailing zeros are skipped before the test: "... FF D9 00 00" moves end back two places and
  // then finds FF D9.
  size_t end = data.size();
  while (end > 0 && data[end - 1] == 0) --end;  // some writers pad after the end marker
  return end >= 4 && static_cast<uint8_t>(data[end - 2]) == 0xFF && static_cast<uint8_t>(data[end - 1]) == 0xD9;
}

// Doubles the scale while the next halving, rounded up, still meets both minimums. For 2500 x 3300
// with a minimum of 600 x 800: 1 → 2 (1250, 1650), 2 → 4 (625, 825); at 4 the next halving gives
// 313, below 600, so the result is 4. The scale never exceeds 8.
int JpegScaleFor(int width, int height, int minWidth, int minHeight) {
  int scale = 1;
  while (scale < 8 && (width + 2 * scale - 1) / (2 * scale) >= minWidth &&
         (height + 2 * scale - 1) / (2 * scale) >= minHeight)
    scale *= 2;
  return scale;
}

PageShape JpegRows(const JpegFacts& facts, int scale) {
  return PageShape{(facts.width + scale - 1) / scale, (facts.height + scale - 1) / scale,
                   facts.components == 1 ? 8 : 24};
}

bool DecodeJpeg(const std::string& data, const JpegFacts& facts, int scale, const RowSink& sink, std::string& error) {
  const PageShape shape = JpegRows(facts, scale);
  std::vector<JSAMPLE> row(shape.BytesPerRow());
  Decompressor d;
  if (Decode(d, data, scale, shape, row.data(), sink)) return true;
  error = d.errors.message;
  return false;
}

// Drops the leading FF D8 and a trailing FF D9 when present: 100 bytes ending in FF D9 give bytes
// 2 to 97.
std::string JpegTablesBody(const std::string& tables) {
  if (!StartsStream(tables)) return {};
  size_t end = tables.size();
  if (static_cast<uint8_t>(tables[end - 2]) == 0xFF && static_cast<uint8_t>(tables[end - 1]) == 0xD9) end -= 2;
  return tables.substr(2, end - 2);
}

std::string WithJpegTables(const std::string& tables, const std::string& stream) {
  // The result is the stream's start marker, then the tables' segments, then the rest of the
  // stream. Tables without a start marker add nothing.
  if (!StartsStream(stream)) return stream;
  std::string whole = stream.substr(0, 2);
  whole += JpegTablesBody(tables);
  whole.append(stream, 2, std::string::npos);
  return whole;
}

}  // namespace folvex::pages
