// The window model: its design states and the rules the handlers rely on.
#include <gtest/gtest.h>

#include "base/window/frmScanner.h"

namespace folvex {
namespace {

TEST(WindowModelTest, SettingACheckBoxRunsItsClickOnlyWhenTheValueChanges) {
  Control box(ControlKind::CheckBox, "chkTest", nullptr, {});
  int clicks = 0;
  box.Click = [&] { ++clicks; };
  box.SetValue(0);
  EXPECT_EQ(clicks, 0);
  box.SetValue(1);
  box.SetValue(1);
  EXPECT_EQ(clicks, 1);
  box.UserClick();  // the user's click toggles and runs the handler
  EXPECT_EQ(box.Value(), 0);
  EXPECT_EQ(clicks, 2);
}

TEST(WindowModelTest, SelectingAnOptionClearsItsPartnerAndRunsItsClick) {
  frmScanner window;
  int english = 0;
  int french = 0;
  window.optEnglish.Click = [&] { ++english; };
  window.optFrench.Click = [&] { ++french; };
  window.optFrench.SetValue(1);
  window.optEnglish.SetValue(1);
  window.optEnglish.SetValue(1);  // selecting the selected option runs its handler again
  EXPECT_EQ(window.optEnglish.Value(), 1);
  EXPECT_EQ(window.optFrench.Value(), 0);
  EXPECT_EQ(english, 2);
  EXPECT_EQ(french, 1);
}

TEST(WindowModelTest, SortedListsKeepAlphabeticalOrderAndTheShownTextIsSeparate) {
  frmScanner window;
  for (const char* entry : {"Paper Size: US Letter", "Paper Size: A4", "Paper Size: a3"}) window.cmbPaper.AddItem(entry);
  EXPECT_EQ(window.cmbPaper.List(),
            (std::vector<std::string>{"Paper Size: a3", "Paper Size: A4", "Paper Size: US Letter"}));
  EXPECT_EQ(window.cmbPaper.Text(), "Set Paper Size");
  EXPECT_EQ(window.cmbPaper.ListIndex(), -1);
  int clicks = 0;
  window.cmbPaper.Click = [&] { ++clicks; };
  window.cmbPaper.UserChoose(1);
  EXPECT_EQ(window.cmbPaper.Text(), "Paper Size: A4");
  EXPECT_EQ(clicks, 1);
  window.cmbPaper.Clear();
  EXPECT_TRUE(window.cmbPaper.List().empty());
  EXPECT_EQ(window.cmbPaper.Text(), "");
}

TEST(WindowModelTest, ObserversSeeEveryChangeButNoRepeats) {
  Control label(ControlKind::Label, "lblStatus", nullptr, {}, "Label1");
  int changes = 0;
  label.Subscribe([&](const Control&) { ++changes; });
  label.SetText("Label1");
  label.SetText("Scanning Page 1");
  label.SetBold(true);
  label.SetVisible(false);
  label.SetVisible(false);
  EXPECT_EQ(changes, 3);
}

TEST(WindowModelTest, DesignStatesOfTheWindow) {
  frmScanner window;
  EXPECT_EQ(window.form.GetPlace().width, kNarrowWidth);
  EXPECT_EQ(window.form.GetPlace().height, kWindowHeight);
  EXPECT_EQ(window.Timer1.Interval(), 1000);
  EXPECT_FALSE(window.Timer1.Enabled());
  EXPECT_EQ(window.lblPreview.Text(), "Waiting to Preview next scanned page");
  EXPECT_EQ(window.lblPreview.Container(), &window.LEAD1);
  EXPECT_EQ(window.cmbScanTo.Kind(), ControlKind::DropDownList);
  EXPECT_EQ(window.cmbFeeder.Kind(), ControlKind::DropDownCombo);
  EXPECT_EQ(window.mnuExit.Text(), "E&xit");
  EXPECT_EQ(window.lblDupON.BackColor(), Color::Rgb(255, 192, 192));
  EXPECT_EQ(window.Controls().front(), &window.form);
}

}  // namespace
}  // namespace folvex
