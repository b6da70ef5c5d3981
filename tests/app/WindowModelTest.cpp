// The window model: its design states and the rules the handlers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "window/frmScanner.h"

namespace folvex {
namespace {

// A check box starts at 0, so SetValue(0) changes nothing and runs no Click. The first SetValue(1)
// runs it once and the repeat is ignored, leaving clicks at 1. UserClick then flips 1 to 0 and
// runs the handler, reaching 2.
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

// Unlike a check box, an option button runs its Click on every SetValue(1), even when it is
// already selected. Trace: selecting French gives french 1. Selecting English gives english 1 and
// clears French without running French's handler, so french stays 1. Selecting English again gives
// english 2.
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

// The expected order puts "a3" before "A4", so the sort ignores letter case; plain byte order
// would put the lower-case "a3" last.
TEST(WindowModelTest, SortedListsKeepAlphabeticalOrderAndTheShownTextIsSeparate) {
  frmScanner window;
  for (const char* entry : {"Paper Size: US Letter", "Paper Size: A4", "Paper Size: a3"})
    window.cmbPaper.AddItem(entry);
  EXPECT_EQ(window.cmbPaper.List(),
            (std::vector<std::string>{"Paper Size: a3", "Paper Size: A4", "Paper Size: US Letter"}));
  // Adding entries leaves the design text shown and nothing chosen, which is index -1.
  EXPECT_EQ(window.cmbPaper.Text(), "Set Paper Size");
  EXPECT_EQ(window.cmbPaper.ListIndex(), -1);
  int clicks = 0;
  window.cmbPaper.Click = [&] { ++clicks; };
  // UserChoose picks by index in the sorted list, so index 1 is "Paper Size: A4"; the shown text
  // follows the pick and Click runs once.
  window.cmbPaper.UserChoose(1);
  EXPECT_EQ(window.cmbPaper.Text(), "Paper Size: A4");
  EXPECT_EQ(clicks, 1);
  // Clear empties the shown text as well as the entries.
  window.cmbPaper.Clear();
  EXPECT_TRUE(window.cmbPaper.List().empty());
  EXPECT_EQ(window.cmbPaper.Text(), "");
}

// Each subscriber call counts one change. SetText with the design text "Label1" is no change. The
// new text, bold and hiding count one each, and hiding again is a repeat, giving 3.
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

// A list cleared and filled again is told once at most: not at all when it shows what
// it showed, once when its entries, its choice or its state differ.
TEST(WindowModelTest, ARefilledListIsToldOnlyWhenItShowsSomethingElse) {
  Control list(ControlKind::DropDownCombo, "cmbPaper", nullptr, {});
  // Outside a refill, fill makes separate changes: Clear, each AddItem and the SetText.
  const auto fill = [&](const std::vector<std::string>& entries, const std::string& chosen) {
    list.Clear();
    for (const std::string& entry : entries) list.AddItem(entry);
    list.SetText(chosen);
  };
  fill({"Paper Size: A4", "Paper Size: Letter"}, "Paper Size: A4");
  int changes = 0;
  list.Subscribe([&](const Control&) { ++changes; });
  // told is how often the subscriber must be called once the guards close. The list carries its
  // state from case to case, so each case is compared with the one before. In the third case the
  // shown "Paper Size: Letter" is no longer an entry, yet it is kept as the text.
  const struct {
    const char* what;
    std::vector<std::string> entries;
    std::string chosen;
    bool disable;
    int told;
  } cases[] = {
      {"the same entries and choice", {"Paper Size: A4", "Paper Size: Letter"}, "Paper Size: A4", false, 0},
      {"another choice", {"Paper Size: A4", "Paper Size: Letter"}, "Paper Size: Letter", false, 1},
      {"another entry", {"Paper Size: A4", "Paper Size: A5"}, "Paper Size: Letter", false, 1},
      {"the same, disabled meanwhile", {"Paper Size: A4", "Paper Size: A5"}, "Paper Size: Letter", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset so that each case counts only its own notices.
    changes = 0;
    {
      // While a Refill is alive, changes are held. The subscriber is called at most once, after
      // the guards are gone, and only if the list differs from what it showed before the refill.
      const Control::Refill refill(list);
      const Control::Refill nested(list);  // a fill inside another is told with it
      fill(c.entries, c.chosen);
      // Disabling inside the refill folds into the same single notice. That is why the last case
      // is told once, though its entries and choice are unchanged.
      if (c.disable) list.SetEnabled(false);
      EXPECT_EQ(changes, 0);
    }
    // Leaving the block destroys both guards, and only then is the held change told.
    EXPECT_EQ(changes, c.told);
    EXPECT_EQ(list.List(), c.entries);
    EXPECT_EQ(list.Text(), c.chosen);
  }
  // Outside a refill every step is told.
  changes = 0;
  // After the last case the list holds A4 and A5 with "Paper Size: Letter" shown. Clear, the one
  // AddItem and the SetText to A4 each change it, giving 3 notices.
  fill({"Paper Size: A4"}, "Paper Size: A4");
  EXPECT_EQ(changes, 3);
}

// Spot checks of the state a new window has before any handler runs.
TEST(WindowModelTest, DesignStatesOfTheWindow) {
  frmScanner window;
  // The form starts at kNarrowWidth, and the next test expects a width of 6420 for it, so the two
  // must agree.
  EXPECT_EQ(window.form.GetPlace().width, kNarrowWidth);
  EXPECT_EQ(window.form.GetPlace().height, kWindowHeight);
  EXPECT_EQ(window.Timer1.Interval(), 1000);
  EXPECT_FALSE(window.Timer1.Enabled());
  EXPECT_EQ(window.lblPreview.Text(), "Waiting to Preview next scanned page");
  // The preview label sits inside the image area, not directly on the form.
  EXPECT_EQ(window.lblPreview.Container(), &window.LEAD1);
  EXPECT_EQ(window.cmbScanTo.Kind(), ControlKind::DropDownList);
  EXPECT_EQ(window.cmbFeeder.Kind(), ControlKind::DropDownCombo);
  EXPECT_EQ(window.mnuExit.Text(), "E&xit");
  EXPECT_EQ(window.lblDupON.BackColor(), Color::Rgb(255, 192, 192));
  // Controls() lists the form first; the next test finds every control and menu through this list.
  EXPECT_EQ(window.Controls().front(), &window.form);
}

// Every control of the window and every menu, as the window must be designed: kind,
// design text, place (left, top, width, height in twips) and container.
TEST(WindowModelTest, EveryControlAndMenuHasItsDesignedKindTextPlaceAndContainer) {
  using K = ControlKind;
  // Each row describes one expected control. Menus have an empty place, and top-level menus have
  // an empty container, while their items have the menu as container.
  struct Row {
    const char* name;
    ControlKind kind;
    const char* text;
    Place place;
    const char* container;  // "" for the window's top level
  };
  const Row rows[] = {
      {"frmScanner", K::Form, "", {0, 0, 6420, 8550}, ""},
      {"Frame4", K::Frame, "Scan to User", {360, 120, 2340, 645}, "frmScanner"},
      {"cmbScanTo", K::DropDownList, "", {120, 240, 2055, 315}, "Frame4"},
      {"Shape1", K::Shape, "", {360, 930, 2340, 3210}, "frmScanner"},
      {"CmdStartJob", K::Button, "Start Scan Job", {690, 1125, 1710, 720}, "frmScanner"},
      {"cmdAddPages", K::Button, "Add Pages", {960, 2025, 1215, 345}, "frmScanner"},
      {"TxtPages", K::TextBox, "", {960, 2445, 1155, 285}, "frmScanner"},
      {"cmdCancelScan", K::Button, "Cancel Scan", {960, 2850, 1215, 345}, "frmScanner"},
      {"cmdCloseJob", K::Button, "Close Scan Job", {690, 3360, 1710, 630}, "frmScanner"},
      {"Frame2", K::Frame, "Scanner Options", {360, 4395, 2340, 2505}, "frmScanner"},
      {"chkScanOptions", K::CheckBox, "Scan with Options", {120, 360, 1695, 255}, "Frame2"},
      {"chkAutoTrim", K::CheckBox, "Trim Legal to 11 inch", {120, 720, 1845, 240}, "Frame2"},
      {"chkTrimToSize", K::CheckBox, "Trim to Size", {120, 1080, 1695, 195}, "Frame2"},
      {"chkAutoRotate", K::CheckBox, "Auto Rotate Text", {120, 1440, 1695, 240}, "Frame2"},
      {"chkPreviewer", K::CheckBox, "Disable Previewer", {120, 1800, 2055, 255}, "Frame2"},
      {"chkRequestName", K::CheckBox, "Request File Name", {120, 2160, 2055, 210}, "Frame2"},
      {"Frame5", K::Frame, "Scanner Settings", {3120, 120, 2865, 6750}, "frmScanner"},
      {"cmbFeeder", K::DropDownCombo, "Set Paper Source", {285, 400, 2295, 315}, "Frame5"},
      {"cmbDuplex", K::DropDownCombo, "Set Duplex", {285, 795, 2295, 315}, "Frame5"},
      {"cmbColor", K::DropDownCombo, "Set Color Mode", {285, 1185, 2295, 315}, "Frame5"},
      {"cmbResolution", K::DropDownCombo, "Set Resolution", {285, 1560, 2295, 315}, "Frame5"},
      {"cmbPaper", K::DropDownCombo, "Set Paper Size", {285, 1950, 2295, 315}, "Frame5"},
      {"lblDupON", K::Label, " >", {75, 840, 165, 240}, "Frame5"},
      {"lblMode", K::Label, " >", {75, 1200, 165, 240}, "Frame5"},
      {"lblRes300", K::Label, " >", {75, 1605, 165, 240}, "Frame5"},
      {"lblLetter", K::Label, " >", {75, 1995, 165, 240}, "Frame5"},
      // Lines run from x 0 to 2830 at their height.
      {"Line4", K::Line, "", {0, 2580, 2830, 0}, "Frame5"},
      {"Line2", K::Line, "", {0, 3000, 2830, 0}, "Frame5"},
      {"Line3", K::Line, "", {0, 3380, 2830, 0}, "Frame5"},
      {"chkOCR", K::CheckBox, "", {165, 2640, 225, 315}, "Frame5"},
      {"lblOCR", K::Label, "lblOCR", {360, 2685, 2460, 255}, "Frame5"},
      {"optEnglish", K::OptionButton, "English", {165, 3105, 975, 255}, "Frame5"},
      {"optFrench", K::OptionButton, "French", {1320, 3090, 975, 255}, "Frame5"},
      {"txtOCR", K::TextBox, "", {50, 3405, 2730, 3280}, "Frame5"},
      {"lblRes", K::Label, "Label1", {120, 3480, 2295, 855}, "Frame5"},
      {"LEAD1", K::ImageArea, "", {6390, 210, 5460, 6645}, "frmScanner"},
      {"lblPreview", K::Label, "Waiting to Preview next scanned page", {1080, 3000, 3375, 615}, "LEAD1"},
      {"lblStatus", K::Label, "Label1", {360, 7050, 5625, 315}, "frmScanner"},
      {"Probar", K::Shape, "", {360, 7080, 255, 285}, "frmScanner"},
      {"lblMessage", K::Label, "", {360, 7440, 5625, 315}, "frmScanner"},
      {"lblSettings", K::Label, " >", {120, 7470, 165, 240}, "frmScanner"},
      {"Timer1", K::Timer, "", {0, 0, 0, 0}, "frmScanner"},
      {"mnuFile", K::Menu, "&File", {}, ""},
      {"mnuSelScanner", K::Menu, "&Select a Scanner", {}, "mnuFile"},
      {"mnuPrintEOJ", K::Menu, "&Print Separator Page", {}, "mnuFile"},
      {"mnuRemoteScan", K::Menu, "&Remote Scan Setup", {}, "mnuFile"},
      {"mnuSep", K::MenuSeparator, "-", {}, "mnuFile"},
      {"mnuExit", K::Menu, "E&xit", {}, "mnuFile"},
      {"mnuHelp", K::Menu, "&Help", {}, ""},
      {"mnuAbout", K::Menu, "&About Folvex Scan", {}, "mnuHelp"},
  };

  // Comparing sorted name lists checks the same names with the same counts regardless of order. A
  // missing, extra or doubled control fails here.
  frmScanner window;
  std::vector<std::string> names;
  for (const Control* control : window.Controls()) names.push_back(control->Name());
  std::vector<std::string> expectedNames;
  for (const Row& row : rows) expectedNames.push_back(row.name);
  std::vector<std::string> sortedNames = names;
  std::sort(sortedNames.begin(), sortedNames.end());
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(sortedNames, expectedNames);  // no control missing, none extra

  for (const Row& row : rows) {
    // The unsorted list keeps Controls() order, so the offset of the found name indexes back into
    // Controls().
    const auto found = std::find(names.begin(), names.end(), row.name);
    // ASSERT ends the whole test on a missing name rather than dereferencing end.
    ASSERT_NE(found, names.end()) << row.name;
    const Control& control = *window.Controls()[static_cast<size_t>(found - names.begin())];
    EXPECT_EQ(control.Kind(), row.kind) << row.name;
    EXPECT_EQ(control.Text(), row.text) << row.name;
    EXPECT_EQ(control.GetPlace(), row.place) << row.name;
    // A control with no container is compared as "", matching the top-level rows.
    EXPECT_EQ(control.Container() ? control.Container()->Name() : "", row.container) << row.name;
  }
}

}  // namespace
}  // namespace folvex
