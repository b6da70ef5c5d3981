/*
 * Carries out the desktop port's requests with Qt modal dialogs parented to the main window. These
 * are message boxes built from a style word, text prompts, folder and source pickers, and the
 * source options dialog. It also switches a wait cursor and runs pending events or ends the event
 * loop. parent_ is a QPointer, so after the window is deleted the dialogs open without a parent.
 */
#include "app/qt/QtDesktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/qt/QtConvert.h"
#include "app/qt/SourceOptionsDialog.h"
#include "base/AppTitle.h"

namespace folvex {

namespace {

// A box or prompt without a title of its own shows the application's title.
QString TitleOrDefault(const std::string& title) { return ToQString(title.empty() ? base::kAppTitle : title); }

QMessageBox::Icon IconOf(int style) {
  // Bits 0x70 choose the icon and bits 0x0F the buttons, so one style word can carry both; an
  // unknown icon value shows no icon.
  switch (style & 0x70) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The buttons of a style, the first of them being the default.
std::vector<QMessageBox::StandardButton> ButtonsOf(int style) {
  // An unknown buttons value falls back to a lone OK.
  switch (style & 0x0F) {
    case vbOKCancel:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case vbAbortRetryIgnore:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case vbYesNoCancel:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case vbYesNo:
      return {QMessageBox::Yes, QMessageBox::No};
    case vbRetryCancel:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

// OK and any button not listed here map to vbOK.
MsgBoxResult ResultOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Cancel:
      return vbCancel;
    case QMessageBox::Abort:
      return vbAbort;
    case QMessageBox::Retry:
      return vbRetry;
    case QMessageBox::Ignore:
      return vbIgnore;
    case QMessageBox::Yes:
      return vbYes;
    case QMessageBox::No:
      return vbNo;
    default:
      return vbOK;
  }
}

}  // namespace

MsgBoxResult QtDesktop::MsgBox(const std::string& text, int style, const std::string& title) {
  QMessageBox box(parent_);
  box.setWindowTitle(TitleOrDefault(title));
  box.setTextFormat(Qt::PlainText);  // texts such as "<Form_Load>" are no markup
  // CR-LF pairs become single newlines so that texts written with CR-LF line ends break each line
  // once.
  box.setText(ToQString(text).replace("\r\n", "\n"));
  box.setIcon(IconOf(style));
  const auto buttons = ButtonsOf(style);
  for (QMessageBox::StandardButton button : buttons) box.addButton(button);
  // The first listed button is the default, for example Yes for a yes/no/cancel style.
  box.setDefaultButton(buttons.front());
  box.exec();
  // clickedButton is the button that ended exec, and standardButton maps it back to its standard
  // kind.
  return ResultOf(box.standardButton(box.clickedButton()));
}

std::optional<std::string> QtDesktop::InputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, TitleOrDefault(title), ToQString(prompt), QLineEdit::Normal,
                                             ToQString(defaultText), &ok);
  // Cancelling gives no value, while accepting an empty field gives an empty string.
  if (!ok) return std::nullopt;
  return ToStdString(text);
}

std::string QtDesktop::BrowseForFolder(const std::string& title) {
  // The picker starts at the filesystem root; cancelling it returns an empty string.
  return ToStdString(QFileDialog::getExistingDirectory(parent_, ToQString(title), "/", QFileDialog::ShowDirsOnly));
}

std::optional<std::string> QtDesktop::ChooseSource(const std::vector<std::string>& sources,
                                                   const std::string& current) {
  QInputDialog chooser(parent_);
  chooser.setWindowTitle("Select Source");
  chooser.setLabelText("Sources:");
  chooser.setOption(QInputDialog::UseListViewForComboBoxItems);
  QStringList items;
  for (const std::string& source : sources) items << ToQString(source);
  chooser.setComboBoxItems(items);
  // The current source is preselected only when it is one of the listed sources.
  if (items.contains(ToQString(current))) chooser.setTextValue(ToQString(current));
  // Cancelling and an empty choice both give no value.
  if (chooser.exec() != QDialog::Accepted || chooser.textValue().isEmpty()) return std::nullopt;
  return ToStdString(chooser.textValue());
}

bool QtDesktop::ShowSourceOptions(SourceOptionsForm& form) { return RunSourceOptionsDialog(form, parent_); }

void QtDesktop::SetMousePointer(MousePointer pointer) {
  const bool hourglass = pointer == MousePointer::Hourglass;
  // Qt is called only when the pointer switches between hourglass and not, so each
  // setOverrideCursor is matched by exactly one restoreOverrideCursor.
  if (hourglass == hourglass_) return;
  hourglass_ = hourglass;
  if (hourglass)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Handles the events pending now and then returns without waiting for more.
void QtDesktop::DoEvents() { QCoreApplication::processEvents(); }

void QtDesktop::EndProgram() { QCoreApplication::exit(0); }

}  // namespace folvex
