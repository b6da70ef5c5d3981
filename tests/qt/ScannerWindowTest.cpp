// The real window, offscreen: what start-up leaves, every user command reaching its
// handler, and every change of the model showing in its widget.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <functional>
#include <set>

#include "tests/qt/WindowTest.h"

namespace folvex::test {
namespace {

using ScannerWindowTest = WindowTest;

// Menu commands and separators have a QAction as their view, not a widget.
bool IsMenu(const Control& c) { return c.Kind() == ControlKind::Menu || c.Kind() == ControlKind::MenuSeparator; }
// Controls with a QWidget view: everything but menus, the form itself and timers, whose view is a
// QTimer.
bool IsWidget(const Control& c) {
  return !IsMenu(c) && c.Kind() != ControlKind::Form && c.Kind() != ControlKind::Timer;
}

// The server path file and its FilesToArchive folder are put in place before Form_Load, so
// start-up runs with both present.
TEST_F(ScannerWindowTest, AfterStartUpOnlyTheControlsTheModelEnablesAreEnabled) {
  WriteFile(home / ".local/share/FolvexTemp/serverpath.txt", (root / "server").string());
  std::filesystem::create_directories(root / "server/FilesToArchive");
  model.Form_Load();

  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.windowTitle(), "Folvex Scan v1.0.0");
  // Without an OCR module the OCR box and the language are disabled too.
  const std::set<std::string> disabled = {"CmdStartJob",   "cmdAddPages", "cmdCancelScan", "cmdCloseJob",
                                          "chkAutoRotate", "chkOCR",      "optEnglish",    "optFrench"};
  // Each widget is checked twice: against the fixed list of disabled names, and against the
  // model's own Enabled flag, so that view and model agree.
  for (Control* control : model.Controls()) {
    if (IsWidget(*control)) {
      EXPECT_EQ(ViewOf(*control).isEnabled(), !disabled.contains(control->Name())) << control->Name();
      EXPECT_EQ(ViewOf(*control).isEnabled(), control->Enabled()) << control->Name();
    } else if (IsMenu(*control)) {
      // Every menu command is enabled after start-up.
      EXPECT_TRUE(ViewOf<QAction>(*control).isEnabled()) << control->Name();
    }
  }
  EXPECT_FALSE(ViewOf<QTimer>(model.Timer1).isActive());
}

// The user's gesture on the view of a control: a click, a pick from a list, a menu
// command, a timer tick.
void Operate(Control& control, QWidget* widget, QAction* action, QTimer* timer) {
  // One gesture per control kind. The default case fails the test for any kind that has a Click
  // handler but no gesture here, so a new kind must be added to this switch.
  switch (control.Kind()) {
    case ControlKind::Button:
      QTest::mouseClick(widget, Qt::LeftButton);
      break;
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
      // On the box itself, which every check box and option button has, caption or not.
      QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(7, widget->height() / 2));
      break;
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo:
      // Key_Down picks an entry, which is why the test adds an entry to each list before operating
      // it.
      QTest::keyClick(widget, Qt::Key_Down);
      break;
    case ControlKind::Menu:
      // Runs the command as a menu pick would, without opening the menu.
      action->trigger();
      break;
    case ControlKind::Timer: {
      // A timer event carrying the timer's own id, sent directly, makes the QTimer fire at once
      // instead of after its interval. The id is valid only while the timer runs, which is why the
      // test enables Timer1 before operating it.
      QTimerEvent tick(timer->timerId());
      QCoreApplication::sendEvent(timer, &tick);
      break;
    }
    default:
      FAIL() << control.Name() << " has a handler but no gesture";
  }
}

// Each handler is replaced by one that records its control's name, so each gesture must reach
// exactly its own handler, once.
TEST_F(ScannerWindowTest, EveryClickPickMenuCommandAndTickReachesItsHandler) {
  std::vector<std::string> reached;
  std::vector<Control*> handled;
  for (Control* control : model.Controls()) {
    // Controls without a handler have nothing to reach and are skipped.
    if (!control->Click) continue;
    handled.push_back(control);
    // The control pointer is captured by value, so each recorder keeps its own name after the loop
    // moves on.
    control->Click = [&reached, control] { reached.push_back(control->Name()); };
    if (control->Kind() == ControlKind::DropDownList || control->Kind() == ControlKind::DropDownCombo)
      control->AddItem("first entry");  // something to pick
  }
  model.Timer1.SetEnabled(true);
  view.show();
  // A floor on the number of handled controls, so the loop cannot pass just because too few
  // handlers were found.
  ASSERT_GE(handled.size(), 21u);

  for (Control* control : handled) {
    reached.clear();
    // Only the pointer matching the control's kind is set; Operate uses that one and no other.
    QWidget* widget = IsWidget(*control) ? &ViewOf(*control) : nullptr;
    QAction* action = IsMenu(*control) ? &ViewOf<QAction>(*control) : nullptr;
    QTimer* timer = control->Kind() == ControlKind::Timer ? &ViewOf<QTimer>(*control) : nullptr;
    Operate(*control, widget, action, timer);
    // Exactly one entry: the gesture reached this handler once and reached no other handler.
    EXPECT_EQ(reached, std::vector<std::string>{control->Name()});
  }
}

TEST_F(ScannerWindowTest, ValuesTheUserSetsReachTheModel) {
  view.show();
  for (Control* box : {&model.chkScanOptions, &model.chkOCR}) {
    // The handler is cleared so that only the value change is observed.
    box->Click = nullptr;
    // Clicks at x = 7, on the check box's indicator, so the click toggles it with or without a
    // caption.
    QTest::mouseClick(&ViewOf(*box), Qt::LeftButton, {}, QPoint(7, ViewOf(*box).height() / 2));
    EXPECT_EQ(box->Value(), 1) << box->Name();
    EXPECT_TRUE(ViewOf<QCheckBox>(*box).isChecked());
  }

  // An option button that the model keeps selected stays selected when clicked again.
  model.optEnglish.SetValue(1);
  // Clicking the option that is already selected must leave it selected in both model and view.
  QTest::mouseClick(&ViewOf(model.optEnglish), Qt::LeftButton, {}, QPoint(7, 8));
  EXPECT_EQ(model.optEnglish.Value(), 1);
  EXPECT_TRUE(ViewOf<QRadioButton>(model.optEnglish).isChecked());
  // Selecting French must clear English in the model as well as in the view.
  QTest::mouseClick(&ViewOf(model.optFrench), Qt::LeftButton, {}, QPoint(7, 8));
  EXPECT_EQ(model.optEnglish.Value(), 0);
  EXPECT_FALSE(ViewOf<QRadioButton>(model.optEnglish).isChecked());
  EXPECT_TRUE(ViewOf<QRadioButton>(model.optFrench).isChecked());

  // A pick from a list becomes the list's shown text.
  model.cmbResolution.AddItem("200");
  // The list cannot wrap past its last entry, so two Down presses end on "300" whichever entry the
  // list starts on.
  model.cmbResolution.AddItem("300");
  auto& resolution = ViewOf<QComboBox>(model.cmbResolution);
  resolution.setFocus();
  QTest::keyClick(&resolution, Qt::Key_Down);
  QTest::keyClick(&resolution, Qt::Key_Down);
  EXPECT_EQ(model.cmbResolution.Text(), "300");

  // Text typed into an editable combo is the model's text, and nothing else is run.
  auto& feeder = ViewOf<QComboBox>(model.cmbFeeder);
  bool clicked = false;
  // The handler only sets a flag, so the last check can show that typing ran no command.
  model.cmbFeeder.Click = [&] { clicked = true; };
  // The whole text is selected first, so the typed word replaces it rather than being appended.
  feeder.lineEdit()->selectAll();
  QTest::keyClicks(feeder.lineEdit(), "Feeder");
  EXPECT_EQ(model.cmbFeeder.Text(), "Feeder");
  EXPECT_EQ(feeder.currentText(), "Feeder");
  EXPECT_FALSE(clicked);

  // Typing into an entry's text leaves the entry and keeps the cursor where it is.
  model.cmbDuplex.AddItem("Duplex ON");
  model.cmbDuplex.SetText("Duplex ON");
  QLineEdit& duplex = *ViewOf<QComboBox>(model.cmbDuplex).lineEdit();
  // The cursor sits after "Duplex" (position 6). Typing " is" gives "Duplex is ON" with the cursor
  // at 6 + 3 = 9; pushing the model's text back into the field would move the cursor to the end.
  duplex.setCursorPosition(6);
  QTest::keyClicks(&duplex, " is");
  EXPECT_EQ(model.cmbDuplex.Text(), "Duplex is ON");
  EXPECT_EQ(duplex.cursorPosition(), 9);

  // A menu command's check mark is the model's, whatever the command did to it.
  model.mnuRemoteScan.SetValue(1);
  // With no handler, the trigger's own toggle of the check mark is the only change. The view must
  // still show the model's value, which is checked.
  model.mnuRemoteScan.Click = nullptr;
  ViewOf<QAction>(model.mnuRemoteScan).trigger();
  EXPECT_TRUE(ViewOf<QAction>(model.mnuRemoteScan).isChecked());
}

// The view is destroyed in its own block, then the model is changed. This passes only if the view
// stopped listening when it was destroyed.
TEST(ScannerWindowLifetimeTest, AModelOutlivingItsViewKeepsWorking) {
  frmScanner model;
  { ScannerWindow view(model); }
  // A view that listened still would be told of these changes after its end.
  model.lblStatus.SetText("Current Scanner: Folvex Virtual Scanner");
  model.form.SetWidth(kWideWidth);
  model.Timer1.SetEnabled(true);
  EXPECT_EQ(model.lblStatus.Text(), "Current Scanner: Folvex Virtual Scanner");
}

// A change applied to the model and a check of the view after it; what names the case.
struct ModelChange {
  const char* what;
  std::function<void(frmScanner&)> change;
  std::function<void(WindowTest&, frmScanner&)> check;
};

void PrintTo(const ModelChange& change, std::ostream* out) { *out << change.what; }

// The fixture provides both the window from WindowTest and the parameter.
class ModelChangeTest : public WindowTest, public ::testing::WithParamInterface<ModelChange> {};

// The window is shown first because isVisible on a child is true only when its window is shown
// too.
TEST_P(ModelChangeTest, ShowsInTheView) {
  view.show();
  GetParam().change(model);
  GetParam().check(*this, model);
}

// Shortens view lookups in the check lambdas, which get the fixture as t and the model as m.
#define VIEW(Type, control) t.ViewOf<Type>(m.control)

const ModelChange kModelChanges[] = {
    {"button caption", [](frmScanner& m) { m.CmdStartJob.SetText("Go"); },
     [](WindowTest& t, frmScanner& m) { EXPECT_EQ(VIEW(QPushButton, CmdStartJob).text(), "Go"); }},
    {"frame caption", [](frmScanner& m) { m.Frame2.SetText("Options"); },
     [](WindowTest& t, frmScanner& m) { EXPECT_EQ(VIEW(QGroupBox, Frame2).title(), "Options"); }},
    {"button disabled", [](frmScanner& m) { m.cmdAddPages.SetEnabled(false); },
     [](WindowTest& t, frmScanner& m) { EXPECT_FALSE(VIEW(QPushButton, cmdAddPages).isEnabled()); }},
    {"list disabled", [](frmScanner& m) { m.cmbScanTo.SetEnabled(false); },
     [](WindowTest& t, frmScanner& m) { EXPECT_FALSE(VIEW(QComboBox, cmbScanTo).isEnabled()); }},
    {"marker shown and hidden",
     [](frmScanner& m) {
       m.lblDupON.SetVisible(true);
       m.lblSettings.SetVisible(false);
     },
     [](WindowTest& t, frmScanner& m) {
       EXPECT_TRUE(VIEW(QLabel, lblDupON).isVisible());
       EXPECT_FALSE(VIEW(QLabel, lblSettings).isVisible());
     }},
    {"check box checked by the model", [](frmScanner& m) { m.chkTrimToSize.SetValue(1); },
     [](WindowTest& t, frmScanner& m) { EXPECT_TRUE(VIEW(QCheckBox, chkTrimToSize).isChecked()); }},
    {"option selected by the model", [](frmScanner& m) { m.optFrench.SetValue(1); },
     [](WindowTest& t, frmScanner& m) {
       EXPECT_TRUE(VIEW(QRadioButton, optFrench).isChecked());
       EXPECT_FALSE(VIEW(QRadioButton, optEnglish).isChecked());
     }},
    {"menu check mark", [](frmScanner& m) { m.mnuRemoteScan.SetValue(1); },
     [](WindowTest& t, frmScanner& m) {
       EXPECT_TRUE(VIEW(QAction, mnuRemoteScan).isChecked());
       // An unchecked mnuExit shows that the mark went only to the command that was set.
       EXPECT_FALSE(VIEW(QAction, mnuExit).isChecked());
     }},
    {"menu command disabled and renamed",
     [](frmScanner& m) {
       m.mnuPrintEOJ.SetEnabled(false);
       // The ampersand must reach the action's text unchanged.
       m.mnuPrintEOJ.SetText("&Print");
     },
     [](WindowTest& t, frmScanner& m) {
       EXPECT_FALSE(VIEW(QAction, mnuPrintEOJ).isEnabled());
       EXPECT_EQ(VIEW(QAction, mnuPrintEOJ).text(), "&Print");
     }},
    {"list entries and the chosen one",
     [](frmScanner& m) {
       m.cmbScanTo.AddItem("Alice");
       m.cmbScanTo.AddItem("Bob");
       m.cmbScanTo.SetText("Bob");
     },
     [](WindowTest& t, frmScanner& m) {
       auto& list = VIEW(QComboBox, cmbScanTo);
       ASSERT_EQ(list.count(), 2);
       EXPECT_EQ(list.itemText(0), "Alice");
       EXPECT_EQ(list.currentText(), "Bob");
     }},
    {"list emptied",
     [](frmScanner& m) {
       m.cmbScanTo.AddItem("Alice");
       m.cmbScanTo.SetText("Alice");
       // Clearing must remove the entries and also the shown text.
       m.cmbScanTo.Clear();
     },
     [](WindowTest& t, frmScanner& m) {
       EXPECT_EQ(VIEW(QComboBox, cmbScanTo).count(), 0);
       EXPECT_EQ(VIEW(QComboBox, cmbScanTo).currentText(), "");
     }},
    {"sorted entries and a shown text that is no entry",
     [](frmScanner& m) {
       // The entries were added as "Legal" then "A4" but are shown sorted, and the shown text "Set
       // Paper Size" stays even though it is not an entry.
       m.cmbPaper.AddItem("Legal");
       m.cmbPaper.AddItem("A4");
       m.cmbPaper.SetText("Set Paper Size");
     },
     [](WindowTest& t, frmScanner& m) {
       auto& list = VIEW(QComboBox, cmbPaper);
       ASSERT_EQ(list.count(), 2);
       EXPECT_EQ(list.itemText(0), "A4");
       EXPECT_EQ(list.itemText(1), "Legal");
       EXPECT_EQ(list.currentText(), "Set Paper Size");
     }},
    {"bold label", [](frmScanner& m) { m.lblStatus.SetBold(true); },
     [](WindowTest& t, frmScanner& m) {
       EXPECT_TRUE(VIEW(QLabel, lblStatus).font().bold());
       // Only the label that was made bold is bold; lblMessage is not.
       EXPECT_FALSE(VIEW(QLabel, lblMessage).font().bold());
     }},
    {"progress bar widened", [](frmScanner& m) { m.Probar.SetWidth(1456); },
     [](WindowTest& t, frmScanner& m) { EXPECT_EQ(VIEW(QWidget, Probar).width(), 97); }},
    {"status and page texts",
     [](frmScanner& m) {
       m.lblStatus.SetText("Current Scanner: <Noname>");
       m.TxtPages.SetText("Pages: 3");
       // Lines end with "\r\n" in the model and with "\n" in the view.
       m.txtOCR.SetText("Job has been queued\r\nsecond line\r\n");
     },
     [](WindowTest& t, frmScanner& m) {
       EXPECT_EQ(VIEW(QLabel, lblStatus).text(), "Current Scanner: <Noname>");
       // Plain text format, so "<Noname>" shows as written instead of being read as markup.
       EXPECT_EQ(VIEW(QLabel, lblStatus).textFormat(), Qt::PlainText);
       EXPECT_EQ(VIEW(QLineEdit, TxtPages).text(), "Pages: 3");
       EXPECT_EQ(VIEW(QPlainTextEdit, txtOCR).toPlainText(), "Job has been queued\nsecond line\n");
     }},
    {"label colour", [](frmScanner& m) { m.lblRes.SetBackColor(Color::Rgb(10, 20, 30)); },
     [](WindowTest& t, frmScanner& m) {
       // The back colour is set as the Window role of the label's palette.
       EXPECT_EQ(VIEW(QLabel, lblRes).palette().color(QPalette::Window), QColor(10, 20, 30));
     }},
    {"window caption and width",
     [](frmScanner& m) {
       m.form.SetText("Folvex Scan v9.8.7");
       m.form.SetWidth(kWideWidth);
     },
     [](WindowTest& t, frmScanner&) {
       const ScannerWindow& window = t.view;
       EXPECT_EQ(window.windowTitle(), "Folvex Scan v9.8.7");
       // At the wide width the window is 809 pixels wide, and its minimum size equals its maximum
       // size, so it cannot be resized.
       EXPECT_EQ(window.width(), 809);
       EXPECT_EQ(window.minimumSize(), window.maximumSize());
     }},
    {"timer started and stopped by the model", [](frmScanner& m) { m.Timer1.SetEnabled(true); },
     [](WindowTest& t, frmScanner& m) {
       auto& timer = VIEW(QTimer, Timer1);
       EXPECT_TRUE(timer.isActive());
       // Once started, the timer ticks every 1000 ms; disabling it in the model must stop the
       // QTimer.
       EXPECT_EQ(timer.interval(), 1000);
       m.Timer1.SetEnabled(false);
       EXPECT_FALSE(timer.isActive());
     }},
};

#undef VIEW

// Each test name comes from its what text, with every character that is not a letter or digit
// replaced by '_', so "button caption" becomes "button_caption".
INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, ModelChangeTest, ::testing::ValuesIn(kModelChanges), [](const auto& info) {
  std::string name = info.param.what;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
}  // namespace folvex::test
