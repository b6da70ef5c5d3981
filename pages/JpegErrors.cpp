/*
 * Replaces libjpeg's exit and message handlers. OnError formats the message into JpegErrors, logs
 * it when a log is set, and longjmps to the current jump point. OnMessage turns the premature-end
 * warning into that same error and logs other warnings. The casts work because manager is
 * JpegErrors' first member.
 */
#include "pages/JpegErrors.h"

#include <string>

#include <jerror.h>

namespace folvex::pages {

namespace {

[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  if (errors->log && *errors->log) (*errors->log)(MessageLevel::kError, std::string("libjpeg: ") + errors->message);
  std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  // Levels of 0 and above are traces; only negative levels are warnings.
  if (level >= 0) return;
  if (info->err->msg_code == JWRN_JPEG_EOF) OnError(info);
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (!errors->log || !*errors->log) return;
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  (*errors->log)(MessageLevel::kWarning, std::string("libjpeg: ") + text);
}

}  // namespace

void JpegErrors::Install(j_common_ptr info, const MessageLog* messages) {
  info->err = jpeg_std_error(&manager);
  manager.error_exit = OnError;
  manager.emit_message = OnMessage;
  // Cleared so that a failure with no formatted message reports empty text.
  message[0] = '\0';
  log = messages;
}

}  // namespace folvex::pages
