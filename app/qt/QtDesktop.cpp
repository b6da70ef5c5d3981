#include "app/qt/QtDesktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace folvex {

namespace {
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

MsgBoxResult QtDesktop::MsgBox(const std::string& text, int style, const std::string& title) {
  QMessageBox box(parent_);
  box.setWindowTitle(Q(title));
  box.setText(Q(text).replace("\r\n", "\n"));
  switch (style & 0xF0) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (style & 0x0F) {
    case vbOKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case vbAbortRetryIgnore: box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore); break;
    case vbYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case vbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case vbRetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Abort: return vbAbort;
    case QMessageBox::Retry: return vbRetry;
    case QMessageBox::Ignore: return vbIgnore;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return vbOK;
  }
}

std::optional<std::string> QtDesktop::InputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, Q(title), Q(prompt), QLineEdit::Normal, Q(defaultText), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::string QtDesktop::BrowseForFolder(const std::string& title) {
  return QFileDialog::getExistingDirectory(parent_, Q(title), "/").toStdString();
}

std::optional<std::string> QtDesktop::ChooseSource(const std::vector<std::string>& sources,
                                                   const std::string& current) {
  QStringList items;
  int currentIndex = 0;
  for (const std::string& source : sources) {
    if (source == current) currentIndex = static_cast<int>(items.size());
    items << Q(source);
  }
  bool ok = false;
  const QString chosen = QInputDialog::getItem(parent_, "Select Source", "Sources:", items, currentIndex, false, &ok);
  if (!ok) return std::nullopt;
  return chosen.toStdString();
}

bool QtDesktop::ShowSourceOptions(SourceOptionsForm& /*form*/) { return true; }

void QtDesktop::SetMousePointer(MousePointer pointer) {
  const bool hourglass = pointer == MousePointer::Hourglass;
  if (hourglass == hourglass_) return;
  hourglass_ = hourglass;
  if (hourglass)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void QtDesktop::DoEvents() { QCoreApplication::processEvents(); }

void QtDesktop::EndProgram() { QCoreApplication::exit(0); }

}  // namespace folvex
