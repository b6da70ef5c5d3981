// The scanner's own options dialog, built from the device's options.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include "app/qt/QtDesktop.h"
#include "tests/qt/ModalDialogs.h"

namespace folvex::test {
namespace {

// One option of each kind the dialog must build: a choice of two, an integer range with a step of
// 50, a range with a fractional maximum and a step of 0 that the test expects as a QDoubleSpinBox,
// and a check whose value is "0" or "1".
SourceOptionsForm DeviceForm() {
  SourceOptionsForm form;
  form.sourceName = "Noname frontend-tester (test:0)";
  form.options = {
      {"mode", "Scan mode", SourceOption::Kind::Choice, {"Gray", "Color"}, 0, 0, 0, "Gray"},
      {"resolution", "Resolution", SourceOption::Kind::Range, {}, 100, 600, 50, "300"},
      {"br-x", "Bottom-right x", SourceOption::Kind::Range, {}, 0, 215.9, 0, "80"},
      {"duplex", "Duplex", SourceOption::Kind::Check, {}, 0, 0, 0, "0"},
  };
  return form;
}

// Compares each push button's text with its '&' mnemonic marks removed, so a button shown as
// "&Scan" matches "Scan"; returns nullptr when no button matches.
QPushButton* Button(QDialog& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text().remove('&') == text) return button;
  return nullptr;
}

TEST(SourceOptionsDialogTest, ScanWritesTheChosenValuesBack) {
  SourceOptionsForm form = DeviceForm();
  // The handler is registered before ShowSourceOptions is called at the end, because the dialog it
  // inspects exists only while that call runs; its click on Scan or Cancel is what lets the call
  // return.
  WhenShown<QDialog>([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Noname frontend-tester (test:0)");
    // Each widget is found by an object name equal to its option's name, so renaming an option
    // breaks these lookups.
    auto* mode = dialog.findChild<QComboBox*>("mode");
    auto* resolution = dialog.findChild<QSpinBox*>("resolution");
    auto* width = dialog.findChild<QDoubleSpinBox*>("br-x");
    auto* duplex = dialog.findChild<QCheckBox*>("duplex");
    ASSERT_TRUE(mode && resolution && width && duplex);
    EXPECT_EQ(mode->currentText(), "Gray");
    EXPECT_EQ(mode->count(), 2);
    EXPECT_EQ(resolution->minimum(), 100);
    EXPECT_EQ(resolution->maximum(), 600);
    EXPECT_EQ(resolution->singleStep(), 50);
    EXPECT_EQ(resolution->value(), 300);
    EXPECT_DOUBLE_EQ(width->maximum(), 215.9);
    EXPECT_FALSE(duplex->isChecked());

    mode->setCurrentText("Color");
    resolution->setValue(333);  // typed off the steps: the nearest step counts
    width->setValue(210.5);
    duplex->setChecked(true);
    Button(dialog, "Scan")->click();
  });
  ASSERT_TRUE(QtDesktop().ShowSourceOptions(form));
  EXPECT_EQ(form.options[0].value, "Color");
  // 333 lies 33 above the step 300 and 17 below the step 350, so the value written back is 350.
  EXPECT_EQ(form.options[1].value, "350");
  // The double comes back as "210.5" with no trailing zeros, and the ticked check comes back as
  // "1".
  EXPECT_EQ(form.options[2].value, "210.5");
  EXPECT_EQ(form.options[3].value, "1");
}

TEST(SourceOptionsDialogTest, CancelLeavesTheFormAsItWas) {
  SourceOptionsForm form = DeviceForm();
  WhenShown<QDialog>([](QDialog& dialog) {
    dialog.findChild<QComboBox*>("mode")->setCurrentText("Color");
    Button(dialog, "Cancel")->click();
  });
  // Cancel returns false and leaves every value as DeviceForm set it, even though the combo box
  // had been changed to Color.
  EXPECT_FALSE(QtDesktop().ShowSourceOptions(form));
  EXPECT_EQ(form.options[0].value, "Gray");
}

}  // namespace
}  // namespace folvex::test
