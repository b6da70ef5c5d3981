#include "app/qt/ControlWidgets.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <map>

#include "app/qt/PaintedControls.h"
#include "app/qt/PreviewWidget.h"
#include "app/qt/QtConvert.h"

namespace folvex {

namespace {

// Model texts end their lines with CR LF.
QString ShownText(const std::string& text) { return ToQString(text).replace("\r\n", "\n"); }

void ShowColors(const Control& control, QWidget& widget, QPalette::ColorRole back, QPalette::ColorRole fore) {
  QPalette look = QApplication::palette(&widget);
  if (const QColor color = ToQColor(control.BackColor()); color.isValid()) look.setColor(back, color);
  if (const QColor color = ToQColor(control.ForeColor()); color.isValid()) look.setColor(fore, color);
  widget.setPalette(look);
}

void ShowFont(const Control& control, QWidget& widget) {
  QFont font = widget.parentWidget() ? widget.parentWidget()->font() : QApplication::font();
  font.setBold(control.Bold());
  font.setPointSizeF(control.FontSize());
  widget.setFont(font);
}

void ShowGeometry(const Control& control, QWidget& widget) {
  QRect place = TwipsToPixels(control.GetPlace());
  if (control.Kind() == ControlKind::Line) place.setHeight(control.BorderWidth());
  widget.setGeometry(place);
}

void ShowLabel(const Control& control, QLabel& label) {
  label.setText(ShownText(control.Text()));
  // Labels as tall as two lines wrap their words; shorter ones keep one line, centred
  // in their height.
  const bool wraps = label.height() >= 2 * label.fontMetrics().lineSpacing();
  label.setWordWrap(wraps);
  const Qt::Alignment across = control.Alignment() == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
  label.setAlignment(across | (wraps ? Qt::AlignTop : Qt::AlignVCenter));
  label.setFrameStyle(control.Bordered() ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
  ShowColors(control, label, QPalette::Window, QPalette::WindowText);
}

void ShowTextBox(const Control& control, QWidget& widget) {
  const QString text = ShownText(control.Text());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget)) {
    if (edit->toPlainText() != text) edit->setPlainText(text);
    edit->setReadOnly(control.Locked());
    edit->setFrameStyle(control.Bordered() ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
    if (line->text() != text) line->setText(text);
    line->setReadOnly(control.Locked());
    line->setFrame(control.Bordered());
  }
  ShowColors(control, widget, QPalette::Base, QPalette::Text);
}

void ShowList(const Control& control, QComboBox& combo) {
  // An editable combo shows the model's text whether or not it is an entry; a user
  // typing in it keeps the cursor where it was.
  const QString before = combo.currentText();
  const int cursor = combo.isEditable() ? combo.lineEdit()->cursorPosition() : 0;
  QStringList entries;
  for (const std::string& entry : control.List()) entries << ToQString(entry);
  QStringList shown;
  for (int i = 0; i < combo.count(); ++i) shown << combo.itemText(i);
  if (shown != entries) {
    combo.clear();
    combo.addItems(entries);
  }
  const int index = control.ListIndex();
  if (combo.currentIndex() != index) combo.setCurrentIndex(index);
  if (!combo.isEditable()) return;
  const QString text = ToQString(control.Text());
  if (combo.currentText() != text) combo.setEditText(text);
  if (text == before) combo.lineEdit()->setCursorPosition(cursor);
}

QComboBox* CreateList(Control& control, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(control.Kind() == ControlKind::DropDownCombo);
  QObject::connect(combo, &QComboBox::activated, combo, [&control, combo](int index) {
    control.UserChoose(index);
    ShowControl(control, *combo);
  });
  if (combo->isEditable()) {
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [&control, combo](const QString& text) {
      control.UserEditText(ToStdString(text));
      ShowControl(control, *combo);
    });
  }
  return combo;
}

// Buttons, check boxes and option buttons: a click goes to the model, which decides
// what the box shows afterwards. A check box or option button reports its change of
// state, whoever made it: a mouse click, the keyboard, or a screen reader's toggle
// action (which changes the state without a click). The view's own updates are made
// with signals blocked.
template <class ButtonWidget>
ButtonWidget* CreateClickable(Control& control, QWidget* parent) {
  auto* button = new ButtonWidget(parent);
  const auto userClick = [&control, button] {
    control.UserClick();
    ShowControl(control, *button);
  };
  if (control.Kind() == ControlKind::Button)
    QObject::connect(button, &QAbstractButton::clicked, button, userClick);
  else if (control.Kind() == ControlKind::CheckBox)
    QObject::connect(button, &QAbstractButton::toggled, button, userClick);
  else  // an option button is chosen when it becomes checked; the model clears the others
    QObject::connect(button, &QAbstractButton::toggled, button, [&control, button, userClick](bool checked) {
      if (checked)
        userClick();
      else  // a chosen option stays chosen until another is
        ShowControl(control, *button);
    });
  return button;
}

// Controls without a caption of their own are named for screen readers by what they
// hold.
QString AccessibleNameOf(const Control& control) {
  static const std::map<std::string, QString> names = {
      {"cmbScanTo", "Scan to User"},  {"TxtPages", "Pages"},
      {"chkOCR", "Text Recognition"}, {"txtOCR", "OCR messages"},
      {"cmbFeeder", "Paper Source"},  {"cmbDuplex", "Duplex"},
      {"cmbColor", "Color Mode"},     {"cmbResolution", "Resolution"},
      {"cmbPaper", "Paper Size"},     {"LEAD1", "Preview of the last scanned page"},
  };
  const auto found = names.find(control.Name());
  return found == names.end() ? QString() : found->second;
}

// Labels whose words change through a job are named by those words, so that screen
// readers read them and hear of each change; their description says what they are.
QString AccessibleDescriptionOfLine(const Control& control) {
  static const std::map<std::string, QString> lines = {{"lblStatus", "Status"}, {"lblMessage", "Message"}};
  const auto found = lines.find(control.Name());
  return found == lines.end() ? QString() : found->second;
}

// The preview says which page it shows.
void ShowPreview(const Control& control, PreviewWidget& preview) {
  preview.SetImage(control.Image());
  const QString page = control.Image() ? ShownText(control.Text()) : QStringLiteral("No page");
  if (preview.accessibleDescription() == page) return;
  preview.setAccessibleDescription(page);
  QAccessibleEvent changed(&preview, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

// A check box or option button is never drawn smaller than its box and caption need:
// it grows to the right and evenly up and down from its designed place.
void FitClickable(QWidget& widget) {
  const QSize need = widget.sizeHint();
  QRect place = widget.geometry();
  if (place.width() < need.width()) place.setWidth(need.width());
  if (place.height() < need.height()) {
    place.moveTop(place.top() - (need.height() - place.height()) / 2);
    place.setHeight(need.height());
  }
  widget.setGeometry(place);
}

QWidget* CreateTextBox(Control& control, QWidget* parent) {
  if (control.MultiLine()) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long lines wrap
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [&control, edit] { control.UserEditText(ToStdString(edit->toPlainText())); });
    return edit;
  }
  auto* line = new QLineEdit(parent);
  QObject::connect(line, &QLineEdit::textEdited, line,
                   [&control](const QString& text) { control.UserEditText(ToStdString(text)); });
  return line;
}

// Option buttons are radio buttons, each reached by Tab: the model keeps them exclusive,
// so Qt's own exclusivity, which lets Tab reach only the chosen button of a group, stays
// off (InstallAccessibleControls has them announced as radio buttons all the same).
QRadioButton* CreateOptionButton(Control& control, QWidget* parent) {
  auto* option = CreateClickable<QRadioButton>(control, parent);
  option->setAutoExclusive(false);
  return option;
}

QWidget* CreateWidget(Control& control, QWidget* parent) {
  switch (control.Kind()) {
    case ControlKind::Frame:
      return new QGroupBox(parent);
    case ControlKind::Button: {
      auto* button = CreateClickable<QPushButton>(control, parent);
      button->setAutoDefault(true);  // Enter presses the focused button, as Space does
      return button;
    }
    case ControlKind::CheckBox:
      return CreateClickable<QCheckBox>(control, parent);
    case ControlKind::OptionButton:
      return CreateOptionButton(control, parent);
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo:
      return CreateList(control, parent);
    case ControlKind::Label: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAutoFillBackground(true);
      return label;
    }
    case ControlKind::TextBox:
      return CreateTextBox(control, parent);
    case ControlKind::Shape:
      return new ShapeWidget(parent);
    case ControlKind::Line:
      return new LineWidget(parent);
    case ControlKind::ImageArea:
      return new PreviewWidget(parent);
    case ControlKind::Form:
    case ControlKind::Menu:
    case ControlKind::MenuSeparator:
    case ControlKind::Timer:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

QWidget* CreateControlWidget(Control& control, QWidget* parent) {
  QWidget* widget = CreateWidget(control, parent);
  if (widget == nullptr) return nullptr;
  widget->setObjectName(ToQString(control.Name()));
  // Lists are announced by their text on Linux; the description names them.
  if (const QString name = AccessibleNameOf(control); !name.isEmpty()) {
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(name);
  }
  if (const QString line = AccessibleDescriptionOfLine(control); !line.isEmpty())
    widget->setAccessibleDescription(line);
  ShowControl(control, *widget);
  return widget;
}

void ShowControl(const Control& control, QWidget& widget) {
  const QSignalBlocker quiet(widget);
  ShowFont(control, widget);
  ShowGeometry(control, widget);
  switch (control.Kind()) {
    case ControlKind::Frame:
      static_cast<QGroupBox&>(widget).setTitle(ToQString(control.Text()));
      break;
    case ControlKind::Button:
      static_cast<QPushButton&>(widget).setText(ToQString(control.Text()));
      break;
    case ControlKind::CheckBox:
    case ControlKind::OptionButton: {
      auto& box = static_cast<QAbstractButton&>(widget);
      box.setText(ToQString(control.Text()));
      box.setCheckable(true);
      box.setChecked(control.Value() != 0);
      FitClickable(box);
      break;
    }
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo:
      ShowList(control, static_cast<QComboBox&>(widget));
      break;
    case ControlKind::Label:
      ShowLabel(control, static_cast<QLabel&>(widget));
      break;
    case ControlKind::TextBox:
      ShowTextBox(control, widget);
      break;
    case ControlKind::Shape:
      static_cast<ShapeWidget&>(widget).SetLook(ToQColor(control.BackColor()), ToQColor(control.BorderColor()),
                                                control.BorderWidth());
      break;
    case ControlKind::Line:
      static_cast<LineWidget&>(widget).SetLook(ToQColor(control.BorderColor()), control.BorderWidth());
      break;
    case ControlKind::ImageArea:
      ShowPreview(control, static_cast<PreviewWidget&>(widget));
      break;
    case ControlKind::Form:
    case ControlKind::Menu:
    case ControlKind::MenuSeparator:
    case ControlKind::Timer:
      break;
  }
  widget.setEnabled(control.Enabled());
  widget.setVisible(control.Visible());
}

}  // namespace folvex
