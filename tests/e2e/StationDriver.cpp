/*
 * Drives the station's Qt window as a user would, from inside the test's own process. Controls are
 * found by object name and worked with synthetic mouse and key events, and menu commands are
 * triggered as actions. Modal boxes block the caller, so answers are queued beforehand with Answer
 * or AnswerWithEnter. A repeating timer, which keeps firing inside each box's own loop, matches
 * the active box against that queue, records it in boxes_, and presses the planned button or an
 * escape one. WaitUntil turns the event loop in short steps, so the station and the responder keep
 * running while a test waits.
 */
#include "tests/e2e/StationDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace folvex::e2e {

namespace {

// How often the driver looks for a box to answer.
constexpr int kResponderIntervalMs = 20;

std::string Std(const QString& text) { return text.toStdString(); }

// Ampersands mark mnemonic letters in Qt captions; dropping them lets "&Yes" match "Yes".
std::string Caption(const QAbstractButton& button) { return Std(button.text().remove('&')); }

QAbstractButton* ButtonCaptioned(QWidget& dialog, const std::string& caption) {
  // Only visible buttons count, compared without regard to case, and the first in findChildren
  // order wins.
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (button->isVisible() &&
        QString::fromStdString(Caption(*button)).compare(QString::fromStdString(caption), Qt::CaseInsensitive) == 0)
      return button;
  return nullptr;
}

// What a user does to get rid of a box nobody expected: No or Cancel where offered,
// else the one OK.
QAbstractButton* EscapeButton(QWidget& dialog) {
  // Cancel is tried before No, so a box offering both is cancelled.
  for (const char* caption : {"Cancel", "No", "OK"})
    if (QAbstractButton* button = ButtonCaptioned(dialog, caption)) return button;
  return nullptr;
}

std::string DialogText(QWidget& dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) return Std(box->text());
  if (auto* prompt = qobject_cast<QInputDialog*>(&dialog)) return Std(prompt->labelText());
  // Other dialogs give no text, so a plan can match them only by title.
  return "";
}

// Where a click lands: the middle of a button, the box of a check box or option.
QPoint ClickPoint(QWidget& widget) {
  QStyleOptionButton option;
  option.initFrom(&widget);
  // For check boxes and options the style's indicator rectangle gives the point where the box
  // itself is drawn, rather than the middle of widget and label together.
  if (qobject_cast<QCheckBox*>(&widget))
    return widget.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &widget).center();
  if (qobject_cast<QRadioButton*>(&widget))
    return widget.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &widget).center();
  return widget.rect().center();
}

}  // namespace

StationDriver::StationDriver(LinuxPlatformOptions options)
    : platform_(std::make_unique<LinuxPlatform>(std::move(options))), responder_(std::make_unique<QTimer>()) {
  // The station's boxes are modal and run their own event loop: the timer fires inside it.
  QObject::connect(responder_.get(), &QTimer::timeout, [this] { AnswerModal(); });
  // The timer runs from construction on, so it is already active when Start shows start-up boxes.
  responder_->start(kResponderIntervalMs);
}

StationDriver::~StationDriver() {
  // A driver left with the station running closes it as the close box does.
  if (station_ && !Ended()) station_->view.close();
  station_.reset();
}

StationDriver::Started StationDriver::Start() {
  // A station that ended earlier in this process asked the application to quit, which
  // leaves every later modal loop (a box, a prompt) returning at once, unseen; one short
  // run of the application's own loop clears that request.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  // exec returns as soon as the queued exit runs, so the loop turns only briefly.
  QCoreApplication::exec();
  // A refused single-instance lock returns before any new station object is built.
  if (!platform_->AcquireSingleInstance()) return Started::AlreadyRunning;
  station_ = std::make_unique<StationProgram>(*platform_);
  // station_ is kept whether or not start-up succeeded, so Ended can still be asked afterwards.
  return station_->Start() ? Started::Ready : Started::EndedInStartUp;
}

// False before any Start; true once the window reports itself unloaded.
bool StationDriver::Ended() const { return station_ && station_->window.Unloaded(); }

QWidget& StationDriver::WidgetOf(const std::string& control) {
  auto* widget = station_->view.findChild<QWidget*>(QString::fromStdString(control));
  // A missing name throws instead of yielding null, so a misspelled control fails the test at
  // once.
  if (widget == nullptr) throw std::runtime_error("the window shows no control " + control);
  return *widget;
}

std::string StationDriver::Text(const std::string& control) {
  QWidget& widget = WidgetOf(control);
  if (auto* label = qobject_cast<QLabel*>(&widget)) return Std(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return Std(button->text());
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) return Std(combo->currentText());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget)) return Std(edit->toPlainText());
  if (auto* line = qobject_cast<QLineEdit*>(&widget)) return Std(line->text());
  if (auto* frame = qobject_cast<QGroupBox*>(&widget)) return Std(frame->title());
  // Widgets of other kinds read as empty, so WaitForText on them waits out its timeout unless the
  // part is empty.
  return "";
}

std::vector<std::string> StationDriver::Entries(const std::string& list) {
  auto* combo = qobject_cast<QComboBox*>(&WidgetOf(list));
  if (combo == nullptr) throw std::runtime_error(list + " is not a list");
  std::vector<std::string> entries;
  for (int i = 0; i < combo->count(); ++i) entries.push_back(Std(combo->itemText(i)));
  return entries;
}

bool StationDriver::Enabled(const std::string& control) { return WidgetOf(control).isEnabled(); }

void StationDriver::Click(const std::string& control) {
  QWidget& widget = WidgetOf(control);
  // A hidden widget throws rather than receive a click no user could make.
  if (!widget.isVisible()) throw std::runtime_error(control + " is hidden");
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, ClickPoint(widget));
}

void StationDriver::Choose(const std::string& list, const std::string& entry) {
  auto* combo = qobject_cast<QComboBox*>(&WidgetOf(list));
  if (combo == nullptr) throw std::runtime_error(list + " is not a list");
  if (!combo->isEnabled() || !combo->isVisible()) throw std::runtime_error(list + " cannot be used now");
  const int target = combo->findText(QString::fromStdString(entry));
  if (target < 0) throw std::runtime_error(list + " has no entry " + entry);
  // Each arrow key moves to the next entry and picks it, as the station sees a choice.
  while (combo->currentIndex() != target) {
    const int before = combo->currentIndex();
    QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    // If a key leaves the index where it was, the loop could never reach the target, so it throws
    // instead.
    if (combo->currentIndex() == before) throw std::runtime_error(list + " did not move to " + entry);
  }
}

void StationDriver::Press(Qt::Key key, const QString& text) {
  // Keys go to whichever widget has focus in the whole application, which may be a box rather than
  // the window.
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) throw std::runtime_error("no widget has focus");
  QTest::sendKeyEvent(QTest::Click, focused, key, text, Qt::NoModifier);
}

void StationDriver::Type(const std::string& text) {
  // Each character is sent as an event with its own text, so letters beyond ASCII arrive as typed.
  for (const QChar character : QString::fromStdString(text)) Press(Qt::Key_unknown, QString(character));
}

void StationDriver::TabTo(const std::string& control) {
  const int widgets = static_cast<int>(station_->view.findChildren<QWidget*>().size());
  for (int presses = 0; Focused() != control; ++presses) {
    // Reaching one Tab more than there are widgets without arriving means the focus chain never
    // visits the control.
    if (presses > widgets) throw std::runtime_error("Tab does not reach " + control);
    Press(Qt::Key_Tab);
  }
}

std::string StationDriver::Focused() {
  // Walking up from the focused widget lets focus on an inner part of a composite control still
  // name that control; the nearest ancestor named like a model control wins.
  for (QObject* part = QApplication::focusWidget(); part != nullptr; part = part->parent())
    for (Control* control : Model().Controls())
      if (part->objectName().toStdString() == control->Name()) return control->Name();
  return "";
}

void StationDriver::Activate() {
  station_->view.activateWindow();
  if (!QTest::qWaitForWindowActive(&station_->view)) throw std::runtime_error("the window cannot be made active");
}

void StationDriver::Menu(const std::string& command) {
  auto* action = station_->view.findChild<QAction*>(QString::fromStdString(command));
  if (action == nullptr) throw std::runtime_error("the menu has no command " + command);
  if (!action->isEnabled() || !action->isVisible()) throw std::runtime_error(command + " cannot be used now");
  // trigger runs the command in this call, so any box it opens must already be planned with
  // Answer.
  action->trigger();
}

bool StationDriver::Exit() {
  Menu("mnuExit");
  // While it waits up to ten seconds, the responder keeps answering any boxes the exit raises.
  return WaitUntil([this] { return Ended(); }, 10s);
}

void StationDriver::Answer(const std::string& match, const std::string& button, std::optional<std::string> input) {
  // Plans are only queued here, and each one is used by at most one box.
  planned_.push_back({match, button, std::move(input)});
}

void StationDriver::AnswerWithEnter(const std::string& match, std::optional<std::string> input) {
  // An empty button with the enter flag makes AnswerModal press Return on the focused widget
  // instead of clicking.
  planned_.push_back({match, "", std::move(input), true});
}

void StationDriver::AnswerModal() {
  QWidget* dialog = QApplication::activeModalWidget();
  // answering_ blocks a re-entrant run, since a click can start a nested loop in which the timer
  // fires again before this call returns.
  if (answering_ || dialog == nullptr || !dialog->isVisible()) return;
  answering_ = true;
  // Every box is recorded as "(unexpected)" until a matching plan replaces the answer.
  ShownBox shown{Std(dialog->windowTitle()), DialogText(*dialog), "(unexpected)"};
  QAbstractButton* button = nullptr;
  bool enter = false;
  for (auto plan = planned_.begin(); plan != planned_.end(); ++plan) {
    // The match is a substring of the text or the title; plans are tried in the order they were
    // queued, and the first match is used.
    if (shown.text.find(plan->match) == std::string::npos && shown.title.find(plan->match) == std::string::npos)
      continue;
    if (plan->input) {
      if (auto* field = dialog->findChild<QLineEdit*>()) {
        field->selectAll();
        // Typing replaces the selection; each character is a key of its own text, so
        // that letters beyond ASCII are typed as well.
        for (const QChar character : QString::fromStdString(*plan->input))
          QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
      }
    }
    enter = plan->enter;
    if (enter) {
      shown.answer = "Enter";
    } else {
      button = ButtonCaptioned(*dialog, plan->button);
      shown.answer = button ? plan->button : "(no button " + plan->button + ")";
    }
    // erase invalidates plan, hence the break right after it.
    planned_.erase(plan);
    break;
  }
  // A box with no matching plan, or whose planned button is not there, gets Cancel, No or OK.
  if (button == nullptr && !enter) button = EscapeButton(*dialog);
  boxes_.push_back(shown);
  // With no button at all, a QDialog is rejected and any other widget closed, so the box still
  // goes away.
  if (enter)
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
  else if (button != nullptr)
    QTest::mouseClick(button, Qt::LeftButton);
  else if (auto* modal = qobject_cast<QDialog*>(dialog))
    modal->reject();
  else
    dialog->close();
  answering_ = false;
}

bool StationDriver::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // After the deadline the condition is checked once more, so a change during the last wait
    // still counts.
    if (std::chrono::steady_clock::now() > end) return condition();
    // qWait processes events while waiting, which keeps the station's timers and the responder
    // running.
    QTest::qWait(kResponderIntervalMs);
  }
  return true;
}

bool StationDriver::WaitForText(const std::string& control, const std::string& part,
                                std::chrono::milliseconds timeout) {
  // The control's text is read afresh on each check and searched for the part as a substring.
  return WaitUntil([&] { return Text(control).find(part) != std::string::npos; }, timeout);
}

QImage StationDriver::Screenshot() { return station_->view.grab().toImage(); }

}  // namespace folvex::e2e
