/*
 * Answers each dialog from a queue that the tests fill, after recording what was shown. When a
 * queue is empty it returns a default: the first button, the default text, an empty folder or no
 * source.
 */
#include "tests/support/ScriptedDesktop.h"

namespace folvex::test {

namespace {
MsgBoxResult FirstButton(int style) {
  // The low four bits of the style choose the button set. vbYesNo, for example, gives vbYes.
  switch (style & 0x0F) {
    case vbAbortRetryIgnore:
      return vbAbort;
    case vbYesNoCancel:
    case vbYesNo:
      return vbYes;
    case vbRetryCancel:
      return vbRetry;
    default:
      return vbOK;
  }
}
}  // namespace

MsgBoxResult ScriptedDesktop::MsgBox(const std::string& text, int style, const std::string& title) {
  messages.push_back({text, style, title});
  // With no scripted answer left, the box behaves as if its first button were pressed.
  if (msgBoxAnswers.empty()) return FirstButton(style);
  const MsgBoxResult answer = msgBoxAnswers.front();
  msgBoxAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedDesktop::InputBox(const std::string& prompt, const std::string& /*title*/,
                                                     const std::string& defaultText) {
  prompts.push_back(prompt);
  if (inputAnswers.empty()) return defaultText;
  auto answer = inputAnswers.front();
  inputAnswers.pop_front();
  return answer;
}

std::string ScriptedDesktop::BrowseForFolder(const std::string& title) {
  prompts.push_back(title);
  // The hook runs before an answer is taken, so a test can still fill the queue from it.
  if (onBrowseForFolder) onBrowseForFolder();
  if (folderAnswers.empty()) return "";
  std::string answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedDesktop::ChooseSource(const std::vector<std::string>& sources,
                                                         const std::string& /*current*/) {
  sourceLists.push_back(sources);
  if (sourceAnswers.empty()) return std::nullopt;
  auto answer = sourceAnswers.front();
  sourceAnswers.pop_front();
  return answer;
}

bool ScriptedDesktop::ShowSourceOptions(SourceOptionsForm& form) {
  // The form is recorded after the callback has run, so the record shows whatever the callback
  // changed.
  const bool scan = optionsDialog(form);
  optionForms.push_back(form);
  return scan;
}

// Each call is counted, and the hook lets a test act while the code under test waits.
void ScriptedDesktop::DoEvents() {
  ++doEventsCount;
  if (onDoEvents) onDoEvents();
}

}  // namespace folvex::test
