/*
 * Writes a box's text as one line on stderr and answers with the refusing button of its button
 * set.
 */
#include "app/setup/ConsoleDesktop.h"

#include <iostream>

#include "base/AppTitle.h"

namespace folvex::app {

MsgBoxResult ConsoleDesktop::MsgBox(const std::string& text, int style, const std::string& title) {
  std::string line = text;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  std::cerr << "folvex-scan-setup: " << (title.empty() ? base::kAppTitle : title) << ": " << line << "\n";
  // The low four bits pick the set: Yes/No answers No, a set with Cancel answers Cancel, any other
  // set OK.
  switch (style & 0x0F) {
    case vbYesNo:
      return vbNo;
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
      return vbCancel;
    default:
      return vbOK;
  }
}

}  // namespace folvex::app
