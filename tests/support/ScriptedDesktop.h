#pragma once
// A stand-in for the desktop in station tests: records every message box and prompt,
// and answers from a script (or with the first button when the script is empty).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ports/Desktop.h"

namespace folvex::test {

struct ShownMessage {
  std::string text;
  int style = 0;
  std::string title;
};

class ScriptedDesktop : public Desktop {
 public:
  // Answers for the coming message boxes, in order.
  std::deque<MsgBoxResult> msgBoxAnswers;
  // Answers for the coming text prompts; nothing = cancelled.
  std::deque<std::optional<std::string>> inputAnswers;
  std::deque<std::string> folderAnswers;
  // Runs as the folder picker opens, before it answers (it may throw to fail the picker).
  std::function<void()> onBrowseForFolder;
  std::deque<std::optional<std::string>> sourceAnswers;
  // Runs on the options dialog; returns Scan (true) or Cancel (false).
  std::function<bool(SourceOptionsForm&)> optionsDialog = [](SourceOptionsForm&) { return true; };
  // Runs at every DoEvents (a stand-in for the window's pending events).
  std::function<void()> onDoEvents;

  std::vector<ShownMessage> messages;
  std::vector<std::string> prompts;
  std::vector<SourceOptionsForm> optionForms;
  std::vector<std::vector<std::string>> sourceLists;
  MousePointer pointer = MousePointer::Default;
  int doEventsCount = 0;
  bool ended = false;

  MsgBoxResult MsgBox(const std::string& text, int style, const std::string& title) override;
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  std::string BrowseForFolder(const std::string& title) override;
  std::optional<std::string> ChooseSource(const std::vector<std::string>& sources, const std::string& current) override;
  bool ShowSourceOptions(SourceOptionsForm& form) override;
  void SetMousePointer(MousePointer p) override { pointer = p; }
  void DoEvents() override;
  void EndProgram() override { ended = true; }
};

}  // namespace folvex::test
