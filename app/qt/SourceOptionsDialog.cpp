/*
 * Builds a modal dialog with one editor per option, each made by the editor function for the
 * option's kind, which also fills that option's slot in a list of value readers. Each reader is a
 * closure over its own editor widget, and RunSourceOptionsDialog calls the readers only after
 * "Scan" is chosen, while the dialog and its widgets still exist. Numeric values are snapped to
 * the option's grid both when the editor is filled and when it is read, so the form only ever gets
 * values on the grid.
 */
#include "app/qt/SourceOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "app/qt/QtConvert.h"

namespace folvex {

namespace {

using ValueReader = std::function<std::string()>;

bool IsWhole(double number) { return std::floor(number) == number; }

// The allowed value nearest to number: minimum + k * step, within the range.
double OnGrid(double number, const SourceOption& option) {
  // With a positive step the number snaps to the nearest grid point, e.g. minimum 0, step 0.5,
  // number 1.3 gives round(2.6)=3, so 1.5; with no step only the clamp below applies.
  if (option.step > 0) number = option.minimum + std::round((number - option.minimum) / option.step) * option.step;
  return std::max(option.minimum, std::min(number, option.maximum));
}

// Decimal places that show a number exactly (at most 6).
int DecimalsOf(double number) {
  int places = 0;
  // Multiplies by ten until the value is whole within 1e-9, e.g. 0.25 gives 2.5 then 25, so 2
  // places; a value like 1/3 stops at the cap of 6.
  for (double scaled = number; places < 6 && std::abs(scaled - std::round(scaled)) > 1e-9; scaled *= 10) ++places;
  return places;
}

// Twelve significant digits in 'g' form hide binary noise, so 0.1+0.2 is written as 0.3, and whole
// numbers have no decimal point.
std::string NumberText(double number) { return ToStdString(QString::number(number, 'g', 12)); }

QWidget* ChoiceEditor(const SourceOption& option, QWidget* parent, ValueReader& read) {
  auto* combo = new QComboBox(parent);
  for (const std::string& choice : option.choices) combo->addItem(ToQString(choice));
  // findText gives -1 for a value that is not among the choices, which leaves the box with nothing
  // selected.
  combo->setCurrentIndex(combo->findText(ToQString(option.value)));
  // A current value that is none of the choices stays unless another is picked.
  read = [combo, original = option.value] {
    return combo->currentIndex() < 0 ? original : ToStdString(combo->currentText());
  };
  return combo;
}

QWidget* RangeEditor(const SourceOption& option, QWidget* parent, ValueReader& read) {
  // Text that is not a number reads as 0, which OnGrid then pulls into the range.
  const double current = QString::fromStdString(option.value).toDouble();
  // An integer box is used only when minimum, maximum and step are all whole, e.g. 0 to 100 in
  // steps of 5; a zero step counts as whole and steps by 1.
  if (IsWhole(option.minimum) && IsWhole(option.maximum) && IsWhole(option.step)) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(static_cast<int>(option.minimum), static_cast<int>(option.maximum));
    spin->setSingleStep(option.step > 0 ? static_cast<int>(option.step) : 1);
    spin->setValue(static_cast<int>(std::lround(OnGrid(current, option))));
    // The box lets a value off the grid be typed, so it is snapped again on reading, e.g. minimum
    // 1, step 2, typed 4 gives 1+round(1.5)*2 = 5.
    read = [spin, option] { return NumberText(OnGrid(spin->value(), option)); };
    return spin;
  }
  auto* spin = new QDoubleSpinBox(parent);
  // Without a step the arrows move by a hundredth of the range, e.g. 0 to 10 gives 0.1.
  const double step = option.step > 0 ? option.step : (option.maximum - option.minimum) / 100;
  // Any value (no step) is offered to two places at least.
  spin->setDecimals(std::max(
      {DecimalsOf(option.minimum), DecimalsOf(option.maximum), option.step > 0 ? DecimalsOf(option.step) : 2}));
  spin->setRange(option.minimum, option.maximum);
  spin->setSingleStep(step);
  // Set after the decimals and the range, so the value is neither rounded to the default two
  // places nor clamped to the box's default range.
  spin->setValue(OnGrid(current, option));
  read = [spin, option] { return NumberText(OnGrid(spin->value(), option)); };
  return spin;
}

QWidget* CheckEditor(const SourceOption& option, QWidget* parent, ValueReader& read) {
  // The box carries the option's title itself, which is why its row has no label.
  auto* check = new QCheckBox(ToQString(option.title), parent);
  // Only "1" means on; any other value starts unchecked and is written back as "0".
  check->setChecked(option.value == "1");
  read = [check] { return std::string(check->isChecked() ? "1" : "0"); };
  return check;
}

}  // namespace

bool RunSourceOptionsDialog(SourceOptionsForm& form, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(ToQString(form.sourceName));
  auto* rows = new QFormLayout(&dialog);
  // Slot i belongs to option i and is filled by that option's editor function.
  std::vector<ValueReader> readers(form.options.size());
  for (size_t i = 0; i < form.options.size(); ++i) {
    const SourceOption& option = form.options[i];
    QWidget* editor = nullptr;
    switch (option.kind) {
      case SourceOption::Kind::Choice:
        editor = ChoiceEditor(option, &dialog, readers[i]);
        break;
      case SourceOption::Kind::Range:
        editor = RangeEditor(option, &dialog, readers[i]);
        break;
      case SourceOption::Kind::Check:
        editor = CheckEditor(option, &dialog, readers[i]);
        break;
    }
    // The name lets the editor be found by its option's name.
    editor->setObjectName(ToQString(option.name));
    if (option.kind == SourceOption::Kind::Check)
      rows->addRow(editor);
    else
      rows->addRow(ToQString(option.title), editor);
  }
  auto* buttons = new QDialogButtonBox(&dialog);
  // Being the default button, Scan is what Enter presses.
  buttons->addButton("Scan", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  rows->addRow(buttons);

  // On Cancel or on closing the box, no reader runs, so the form keeps its values.
  if (dialog.exec() != QDialog::Accepted) return false;
  for (size_t i = 0; i < form.options.size(); ++i) form.options[i].value = readers[i]();
  return true;
}

}  // namespace folvex
