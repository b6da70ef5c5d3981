// libjpeg reports an error by a jump back into the function that set the jump; the
// functions that set it create no C++ object after it, so the jump skips no destructor.
#include "jobs/imaging/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace folvex {

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer is ours as well
  std::jmp_buf jump;
  // Holds the formatted message after an error; callers read it once the jump has brought them
  // back.
  char message[JMSG_LENGTH_MAX];
};

// Formats the message and jumps to the last setjmp on errors.jump; it never returns to libjpeg.
[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are dropped, except a stream that ends early: libjpeg would fill the rest
// of the page with grey and call it done.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnError(info);
}

// created records whether jpeg_create_decompress ran, so the destructor destroys only a struct
// that was created, even after a jump.
struct Decompressor {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  bool created = false;
  // The handlers are set before the struct is created, because creating it may already report an
  // error through info.err.
  Decompressor() {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
  }
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

bool ReadHeader(Decompressor& d, const std::string& data) {
  // Any libjpeg error while creating the struct or reading the header lands here and gives false,
  // with the text in d.errors.message.
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jpeg_read_header(&d.info, TRUE);
  return true;
}

bool Decode(Decompressor& d, const std::string& data, int scale, const RowShape& shape, JSAMPLE* row,
            const RowSink& sink) {
  if (!ReadHeader(d, data)) return false;
  // A fresh jump is set because the one set in ReadHeader belongs to a frame that has returned and
  // cannot be jumped to again.
  if (setjmp(d.errors.jump)) return false;
  d.info.scale_num = 1;
  d.info.scale_denom = static_cast<unsigned>(scale);
  // An 8-bit shape asks libjpeg for grey output, and otherwise for RGB, the same choice JpegRows
  // makes from the component count.
  d.info.out_color_space = shape.bitsPerPixel == 8 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&d.info);
  // The scaled size must equal the shape the row buffer was sized for; otherwise rows of another
  // length would be written into it.
  if (static_cast<int>(d.info.output_width) != shape.width ||
      static_cast<int>(d.info.output_height) != shape.height) {
    std::snprintf(d.errors.message, sizeof d.errors.message, "unexpected scaled size");
    return false;
  }
  while (d.info.output_scanline < d.info.output_height) {
    // Each row is decoded into the one buffer and handed to the sink before the next row
    // overwrites it.
    jpeg_read_scanlines(&d.info, &row, 1);
    sink(row);
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

}  // namespace

bool ReadJpegFacts(const std::string& data, JpegFacts& facts, std::string& error) {
  Decompressor d;
  if (!ReadHeader(d, data)) {
    error = d.errors.message;
    return false;
  }
  const jpeg_decompress_struct& info = d.info;
  facts.width = static_cast<int>(info.image_width);
  facts.height = static_cast<int>(info.image_height);
  facts.components = info.num_components;
  facts.baseline = !info.progressive_mode && !info.arith_code && info.data_precision == 8;
  facts.yCbCr = false;
  if (info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr) {
    const jpeg_component_info* c = info.comp_info;
    const bool chromaFull = c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 &&
                            c[2].v_samp_factor == 1;
    const auto allowed = [](int f) { return f == 1 || f == 2 || f == 4; };
    // The brightness sampling may be 1, 2 or 4 with vertical no larger than horizontal: 2x1 and
    // 2x2 qualify, 1x2 does not.
    if (chromaFull && allowed(c[0].h_samp_factor) && allowed(c[0].v_samp_factor) &&
        c[0].v_samp_factor <= c[0].h_samp_factor) {
      facts.yCbCr = true;
      facts.hSampling = c[0].h_samp_factor;
      facts.vSampling = c[0].v_samp_factor;
    }
  }
  facts.dpi = Resolution{};
  // JFIF density unit 1 is per inch and 2 per centimetre; they map to TIFF resolution units 2 and
  // 3. Unit 0 leaves the resolution unknown.
  if (info.saw_JFIF_marker && (info.density_unit == 1 || info.density_unit == 2) && info.X_density > 0 &&
      info.Y_density > 0)
    facts.dpi = Resolution{static_cast<double>(info.X_density), static_cast<double>(info.Y_density),
                           static_cast<uint16_t>(info.density_unit == 1 ? 2 : 3)};
  return true;
}

// Halves while the next scale still meets the minimum: 2480x3508 for at least 600x800 gives
// 1240x1754 at 2, then 620x877 at 4; at 8 the width would be 310, so 4 is returned.
int JpegScaleFor(int width, int height, int minWidth, int minHeight) {
  int scale = 1;
  while (scale < 8 && (width + 2 * scale - 1) / (2 * scale) >= minWidth &&
         (height + 2 * scale - 1) / (2 * scale) >= minHeight)
    scale *= 2;
  return scale;
}

RowShape JpegRows(const JpegFacts& facts, int scale) {
  // Rounds up, as libjpeg does for scaled output, so 2481 wide at scale 4 gives 621.
  return RowShape{(facts.width + scale - 1) / scale, (facts.height + scale - 1) / scale,
                  facts.components == 1 ? 8 : 24};
}

bool DecodeJpeg(const std::string& data, const JpegFacts& facts, int scale, const RowSink& sink, std::string& error) {
  const RowShape shape = JpegRows(facts, scale);
  std::vector<JSAMPLE> row(shape.BytesPerRow());
  Decompressor d;
  if (Decode(d, data, scale, shape, row.data(), sink)) return true;
  error = d.errors.message;
  return false;
}

}  // namespace folvex
