#pragma once
// The desktop port of a program without a window: a box the station's code shows
// becomes one line on stderr, and every question is answered as a cancel would.
#include "ports/Desktop.h"

namespace folvex::app {

class ConsoleDesktop : public Desktop {
 public:
  MsgBoxResult MsgBox(const std::string& text, int style, const std::string& title) override;
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::string BrowseForFolder(const std::string&) override { return ""; }
  std::optional<std::string> ChooseSource(const std::vector<std::string>&, const std::string&) override {
    return std::nullopt;
  }
  bool ShowSourceOptions(SourceOptionsForm&) override { return false; }
  void SetMousePointer(MousePointer) override {}
  void DoEvents() override {}
  void EndProgram() override {}
};

}  // namespace folvex::app
