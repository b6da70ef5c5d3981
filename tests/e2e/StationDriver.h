#pragma once
// Drives the real station through its Qt window as a person at the station would: clicks
// the widgets that show the window's controls, picks list entries with the keyboard,
// answers the boxes and prompts the station opens, waits for what the window shows while
// events run, and grabs the window as a picture. Used by the end-to-end tests and by the
// demo run.
#include <QImage>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/linux/LinuxPlatform.h"
#include "app/qt/StationProgram.h"

class QTimer;

namespace folvex::e2e {

using namespace std::chrono_literals;

// A box or prompt the station showed, and the button that answered it.
struct ShownBox {
  std::string title;
  std::string text;
  std::string answer;  // the button's caption; "(unexpected)" when no answer was set up
};

class StationDriver {
 public:
  // Needs a running QApplication.
  explicit StationDriver(LinuxPlatformOptions options = {});
  ~StationDriver();
  StationDriver(const StationDriver&) = delete;
  StationDriver& operator=(const StationDriver&) = delete;

  enum class Started { Ready, AlreadyRunning, EndedInStartUp };
  // Takes the single-instance lock and runs start-up, as the program does.
  Started Start();
  // The station ended (File > Exit, the close box, a fatal error).
  bool Ended() const;

  frmScanner& Model() { return station_->window; }
  QWidget& Window() { return station_->view; }
  // The widget that shows a control of the window; throws when there is none.
  QWidget& WidgetOf(const std::string& control);

  // What the window shows for a control: a caption, a list's shown entry, a text box's
  // text (lines ended by "\n").
  std::string Text(const std::string& control);
  std::vector<std::string> Entries(const std::string& list);
  bool Enabled(const std::string& control);

  // A left click in the middle of a button, or on a check box's or option's box. Returns
  // when the station's handler has returned (a scan runs inside it).
  void Click(const std::string& control);
  // Picks a list entry with the arrow keys, as a keyboard user does; throws when the
  // list has no such entry.
  void Choose(const std::string& list, const std::string& entry);
  // The keyboard, as a person without a mouse uses it: a key (with its text, for typing)
  // into the widget that has focus, and Tab until a control has it (throws when a whole
  // round of Tab presses does not reach it).
  void Press(Qt::Key key, const QString& text = {});
  void Type(const std::string& text);
  void TabTo(const std::string& control);
  // The control whose widget (or a part of it) has focus; empty when none has.
  std::string Focused();
  // Brings the window to the front with focus in it, as a click on it would.
  void Activate();
  // Runs a menu command; throws when it is hidden or disabled.
  void Menu(const std::string& command);
  // File > Exit, then waits for the station to end.
  bool Exit();

  // The next box or prompt whose text or title contains match is answered with the
  // button captioned button (mnemonics ignored), after typing input into a prompt.
  // Answers are used once each, in the order given. A box nobody expected is answered
  // with its escape button (No, Cancel, or OK when it has only that) and recorded.
  void Answer(const std::string& match, const std::string& button, std::optional<std::string> input = {});
  // The same, answered with the keyboard: input typed, then Enter for the default button.
  void AnswerWithEnter(const std::string& match, std::optional<std::string> input = {});
  const std::vector<ShownBox>& Boxes() const { return boxes_; }

  // Lets events run until condition holds; false when it still does not after timeout.
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);
  // Waits until the control shows a text that contains part.
  bool WaitForText(const std::string& control, const std::string& part, std::chrono::milliseconds timeout = 30s);

  // The window as it shows now, menu bar included.
  QImage Screenshot();

 private:
  struct PlannedAnswer {
    std::string match;
    std::string button;
    std::optional<std::string> input;
    bool enter = false;  // Enter pressed instead of a button clicked
  };
  void AnswerModal();

  std::unique_ptr<LinuxPlatform> platform_;
  std::unique_ptr<StationProgram> station_;
  std::vector<PlannedAnswer> planned_;
  std::vector<ShownBox> boxes_;
  std::unique_ptr<QTimer> responder_;
  bool answering_ = false;
};

}  // namespace folvex::e2e
