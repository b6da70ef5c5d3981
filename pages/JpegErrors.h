#pragma once
// libjpeg's errors, caught once for the encoder and the decoder: an error formats its
// message and jumps back to the function that set the jump, which then fails with it;
// a stream that ends early counts as an error (libjpeg would fill the rest of the page
// with grey and call it done); other warnings go to the log, traces nowhere. Functions
// that set the jump create no C++ object after it, so the jump skips no destructor.
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "pages/MessageLog.h"

namespace folvex::pages {

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer is ours as well
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  const MessageLog* log;

  // Makes these the errors of info; log may be null.
  void Install(j_common_ptr info, const MessageLog* messages);
};

}  // namespace folvex::pages
