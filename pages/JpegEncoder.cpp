/*
 * Compresses rows into a JPEG stream through libjpeg, with a fixed buffer as libjpeg's
 * destination. OnStart, OnBufferFull and OnEnd pass each filled part to the sink through Put.
 * Calls go Start, then Row once per row, then Finish. Each of these sets its own jump point, so a
 * libjpeg error, or a sink failure raised by Put, returns there and Fail throws. sinkFailed_ tells
 * Fail which kind of error to throw.
 */
#include "pages/JpegEncoder.h"

#include <algorithm>
#include <cstring>

#include "pages/PageError.h"

namespace folvex::pages {

namespace {
// Passed to jpeg_set_quality with force_baseline TRUE, which keeps the quantisation tables
// baseline.
constexpr int kJpegQuality = 75;
constexpr size_t kOutputBuffer = 64 * 1024;
}  // namespace

// row_ holds one byte per sample: width for grey or one-bit input, and three times width for
// 24-bit input.
JpegEncoder::JpegEncoder(const PageShape& shape, bool jfif, Sink sink, const MessageLog& log)
    : shape_(shape),
      jfif_(jfif),
      sink_(std::move(sink)),
      log_(log),
      row_(static_cast<size_t>(shape.width) * (shape.bitsPerPixel == 24 ? 3 : 1)),
      buffer_(kOutputBuffer) {
  // The error manager is installed before jpeg_create_compress, as libjpeg requires.
  errors_.Install(reinterpret_cast<j_common_ptr>(&info_), &log_);
  jpeg_create_compress(&info_);
  // libjpeg gives back only info->dest; Destination's manager comes first, so the callbacks cast
  // it to reach the encoder.
  destination_.manager.init_destination = OnStart;
  destination_.manager.empty_output_buffer = OnBufferFull;
  destination_.manager.term_destination = OnEnd;
  destination_.stream = this;
  info_.dest = &destination_.manager;
}

JpegEncoder::~JpegEncoder() { jpeg_destroy_compress(&info_); }

void JpegEncoder::OnStart(j_compress_ptr info) {
  JpegEncoder& stream = *reinterpret_cast<Destination*>(info->dest)->stream;
  info->dest->next_output_byte = stream.buffer_.data();
  info->dest->free_in_buffer = stream.buffer_.size();
}

// Copies the sink's reason into errors_.message, then jumps to whichever of Start, Row or Finish
// made the libjpeg call.
void JpegEncoder::Put(size_t size) {
  {  // the reason is gone before the jump, which would skip its end
    const std::string reason = sink_(buffer_.data(), size);
    if (!reason.empty()) {
      sinkFailed_ = true;
      std::snprintf(errors_.message, sizeof errors_.message, "%s", reason.c_str());
    }
  }
  if (sinkFailed_) std::longjmp(errors_.jump, 1);
}

boolean JpegEncoder::OnBufferFull(j_compress_ptr info) {
  JpegEncoder& stream = *reinterpret_cast<Destination*>(info->dest)->stream;
  // libjpeg asks to empty the whole buffer, whatever free_in_buffer says.
  stream.Put(stream.buffer_.size());
  // Marks the whole buffer free again after it is flushed.
  OnStart(info);
  return TRUE;
}

void JpegEncoder::OnEnd(j_compress_ptr info) {
  JpegEncoder& stream = *reinterpret_cast<Destination*>(info->dest)->stream;
  // Called by jpeg_finish_compress to flush the last partial buffer: 65536 bytes with 1000 free
  // hand 64536 to the sink.
  const size_t used = stream.buffer_.size() - info->dest->free_in_buffer;
  if (used > 0) stream.Put(used);
}

void JpegEncoder::Fail() {
  if (sinkFailed_) ThrowFileError(errors_.message);
  ThrowContentError(errors_.message);
}

void JpegEncoder::Start() {
  if (setjmp(errors_.jump)) Fail();
  info_.image_width = shape_.width;
  info_.image_height = shape_.height;
  info_.input_components = shape_.bitsPerPixel == 24 ? 3 : 1;
  info_.in_color_space = shape_.bitsPerPixel == 24 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info_);
  jpeg_set_quality(&info_, kJpegQuality, TRUE);
  info_.optimize_coding = FALSE;
  info_.write_JFIF_header = jfif_ ? TRUE : FALSE;
  info_.density_unit = 1;  // dots per inch
  // Rounds to the nearest value and caps at the 16-bit maximum: 299.6 becomes 300.
  info_.X_density = static_cast<UINT16>(std::min(shape_.xDpi + 0.5, 65535.0));
  info_.Y_density = static_cast<UINT16>(std::min(shape_.yDpi + 0.5, 65535.0));
  jpeg_start_compress(&info_, TRUE);
}

void JpegEncoder::Row(const uint8_t* source) {
  if (shape_.bitsPerPixel == 1) {
    // A set bit becomes black (0), reading the high bit first: x = 10 tests byte 1 with mask 0x20.
    for (int x = 0; x < shape_.width; ++x) row_[x] = (source[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
  } else {
    std::memcpy(row_.data(), source, row_.size());
  }
  JSAMPROW rows[] = {row_.data()};
  if (setjmp(errors_.jump)) Fail();
  jpeg_write_scanlines(&info_, rows, 1);
}

void JpegEncoder::Finish() {
  if (setjmp(errors_.jump)) Fail();
  jpeg_finish_compress(&info_);
}

}  // namespace folvex::pages
