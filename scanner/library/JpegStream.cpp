// libjpeg reports errors by a jump back into the JpegStream function that called it,
// which then throws; no C++ object lives between that function's setjmp and libjpeg.
// Its messages go to the log.
#include "scanner/library/JpegStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "scanner/library/PageWriters.h"
#include "scanner/library/ScannerLog.h"

namespace folvex {

namespace {
constexpr int kJpegQuality = 75;
constexpr size_t kOutputBuffer = 64 * 1024;
}  // namespace

JpegStream::JpegStream(const PageShape& shape, bool jfif, Sink sink)
    : shape_(shape),
      jfif_(jfif),
      sink_(std::move(sink)),
      row_(static_cast<size_t>(shape.width) * (shape.bitsPerPixel == 24 ? 3 : 1)),
      buffer_(kOutputBuffer) {
  // OnError casts info->err back to Errors, so the manager has to be the first member of errors_.
  info_.err = jpeg_std_error(&errors_.manager);
  errors_.manager.error_exit = OnError;
  errors_.manager.output_message = OnMessage;
  jpeg_create_compress(&info_);
  destination_.manager.init_destination = OnStart;
  destination_.manager.empty_output_buffer = OnBufferFull;
  destination_.manager.term_destination = OnEnd;
  // libjpeg hands the callbacks only the compress info, so OnStart, OnBufferFull and OnEnd reach
  // this stream through destination_.stream.
  destination_.stream = this;
  info_.dest = &destination_.manager;
}

JpegStream::~JpegStream() { jpeg_destroy_compress(&info_); }

void JpegStream::OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<Errors*>(info->err);
  // The text is kept in lastMessage so that Fail, which runs after the jump, can throw it.
  info->err->format_message(info, errors->lastMessage);
  ScannerLog(1, std::string("libjpeg: ") + errors->lastMessage);
  std::longjmp(errors->jump, 1);
}

void JpegStream::OnMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  ScannerLog(15, std::string("libjpeg: ") + text);
}

// Gives libjpeg the whole 64 KiB buffer as free space. It runs once at the start and again after
// each full buffer is passed to the sink.
void JpegStream::OnStart(j_compress_ptr info) {
  JpegStream& stream = *reinterpret_cast<Destination*>(info->dest)->stream;
  info->dest->next_output_byte = stream.buffer_.data();
  info->dest->free_in_buffer = stream.buffer_.size();
}

// The sink returns an empty string on success, or the reason the write failed, and that reason
// becomes the thrown message.
void JpegStream::Put(size_t size) {
  bool failed = false;
  {  // the reason is gone before the jump, which would skip its end
    const std::string reason = sink_(buffer_.data(), size);
    if (!reason.empty()) {
      failed = true;
      std::snprintf(errors_.lastMessage, sizeof errors_.lastMessage, "%s", reason.c_str());
    }
  }
  if (failed) std::longjmp(errors_.jump, 1);
}

boolean JpegStream::OnBufferFull(j_compress_ptr info) {
  JpegStream& stream = *reinterpret_cast<Destination*>(info->dest)->stream;
  // libjpeg asks to empty the whole buffer, whatever free_in_buffer says.
  stream.Put(stream.buffer_.size());
  OnStart(info);
  return TRUE;
}

void JpegStream::OnEnd(j_compress_ptr info) {
  JpegStream& stream = *reinterpret_cast<Destination*>(info->dest)->stream;
  // Only the filled part goes out at the end. For example, with 1000 bytes still free, 64536 of
  // the 65536 bytes are written.
  const size_t used = stream.buffer_.size() - info->dest->free_in_buffer;
  if (used > 0) stream.Put(used);
}

void JpegStream::Fail() { throw PageWriteFailure(errors_.lastMessage); }

void JpegStream::Start() {
  // setjmp returns nonzero only when an error jumps back here, and Fail then throws lastMessage.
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
  // Densities are rounded and capped to fit the 16-bit field, so 299.6 dpi becomes 300.
  info_.X_density = static_cast<UINT16>(std::min(shape_.xDpi + 0.5, 65535.0));
  info_.Y_density = static_cast<UINT16>(std::min(shape_.yDpi + 0.5, 65535.0));
  jpeg_start_compress(&info_, TRUE);
}

void JpegStream::Row(const uint8_t* source) {
  if (shape_.bitsPerPixel == 1) {
    // One-bit rows are unpacked most significant bit first, with a set bit as black (0) and a
    // clear bit as white (255). For example, byte 0x80 makes pixel 0 black and pixels 1 to 7
    // white.
    for (int x = 0; x < shape_.width; ++x) row_[x] = (source[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
  } else {
    std::memcpy(row_.data(), source, row_.size());
  }
  JSAMPROW rows[] = {row_.data()};
  // Each libjpeg call gets its own setjmp in the function that makes the call, so the jump never
  // lands in a frame that has already returned.
  if (setjmp(errors_.jump)) Fail();
  jpeg_write_scanlines(&info_, rows, 1);
}

void JpegStream::Finish() {
  // Finishing flushes the rest of the buffer through OnEnd, so a sink failure at the end is thrown
  // here as well.
  if (setjmp(errors_.jump)) Fail();
  jpeg_finish_compress(&info_);
}

}  // namespace folvex
