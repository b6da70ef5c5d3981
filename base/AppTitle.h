#pragma once

namespace folvex::base {

// Title of every message box that has no title of its own.
inline constexpr const char* kAppTitle = "Folvex Scanner";

}  // namespace folvex::base
