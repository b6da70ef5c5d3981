#pragma once
// What the station asks of the desktop: modal boxes and prompts, the folder picker,
// the scanner chooser, the scanner's own options dialog, the mouse pointer, pending
// events and the end of the program.
#include <optional>
#include <string>
#include <vector>

namespace folvex {

// Message box buttons and icons, combined by adding one of each.
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
};

enum MsgBoxResult : int {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7,
};

enum class MousePointer { Default, Hourglass };

// One setting of a scanner's own options dialog.
struct SourceOption {
  enum class Kind { Choice, Range, Check };
  std::string name;   // the device's name of the option
  std::string title;  // what the dialog shows
  Kind kind = Kind::Choice;
  std::vector<std::string> choices;           // Kind::Choice
  double minimum = 0, maximum = 0, step = 0;  // Kind::Range (step 0: any value)
  std::string value;                          // current value as text; "1"/"0" for Kind::Check
};

struct SourceOptionsForm {
  std::string sourceName;
  std::vector<SourceOption> options;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // style is one button set of MsgBoxStyle plus at most one icon.
  virtual MsgBoxResult MsgBox(const std::string& text, int style, const std::string& title) = 0;
  // The user's text, or nothing when the prompt was cancelled.
  virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) = 0;
  // A folder chosen by the user, or empty text when cancelled.
  virtual std::string BrowseForFolder(const std::string& title) = 0;
  // The chosen source, or nothing when the chooser was cancelled.
  virtual std::optional<std::string> ChooseSource(const std::vector<std::string>& sources,
                                                  const std::string& current) = 0;
  // Shows the options dialog; true for Scan (values updated in form), false for Cancel.
  virtual bool ShowSourceOptions(SourceOptionsForm& form) = 0;

  virtual void SetMousePointer(MousePointer pointer) = 0;
  // Lets the window process its pending events once.
  virtual void DoEvents() = 0;
  // Ends the program at once, without the window's unload.
  virtual void EndProgram() = 0;
};

}  // namespace folvex
