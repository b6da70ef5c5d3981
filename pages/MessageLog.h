#pragma once
// Where the messages of libtiff and libjpeg go besides the error a failure carries: a
// user that keeps a log passes one; without it they are dropped (never printed).
#include <functional>
#include <string>

namespace folvex::pages {

enum class MessageLevel { kError, kWarning };
using MessageLog = std::function<void(MessageLevel level, const std::string& text)>;

}  // namespace folvex::pages
