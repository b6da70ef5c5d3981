// The window as its people use it: through a screen reader as through the mouse, the
// message line after a close, and the Help menu.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

#include "ocr/OcrState.h"
#include "tests/e2e/EndToEndTest.h"

namespace folvex::e2e {
namespace {

namespace fs = std::filesystem;
using StationWindow = EndToEndTest;

QAccessibleInterface& Accessible(QWidget& widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
  if (face == nullptr) throw std::runtime_error("no accessible interface for " + widget.objectName().toStdString());
  return *face;
}


// Toggles the check box through its accessibility action instead of a click. The same action
// interface is kept and used again below to toggle it back, so both directions go through the
// route a screen reader takes.
TEST_F(StationWindow, AScreenReaderTogglingRequestFileNameGetsTheTitlePrompt) {
  StationDriver& s = Launch();
  QAccessibleActionInterface* actions = Accessible(s.WidgetOf("chkRequestName")).actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  actions->doAction(QAccessibleActionInterface::toggleAction());
  // The model's value changing shows that the action reached the station's own handler, not only
  // the widget.
  EXPECT_EQ(s.Model().chkRequestName.Value(), 1);

  s.Choose("cmbScanTo", "ALICE");
  s.Answer("Enter the document title", "OK", "Lease 2027");
  s.Click("CmdStartJob");
  ASSERT_EQ(JobCommands(), kOpen);
  s.Click("cmdCloseJob");
  // Only the title prompt was shown. An unplanned box would have been answered with its escape
  // button and recorded, which would make the count larger.
  ASSERT_EQ(s.Boxes().size(), 1u);
  EXPECT_EQ(s.Boxes()[0].title, "Enter Document Title");
  EXPECT_EQ(PdfsIn(Inbox("Alice")), std::vector<std::string>{"Lease 2027.pdf"});

  // Toggled back the same way, the next job asks for no title.
  actions->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(s.Model().chkRequestName.Value(), 0);
  s.Click("CmdStartJob");
  s.Click("cmdCloseJob");
  // The count is still one, so the second job asked for no title. A title prompt here would have
  // been recorded as a second, unexpected box.
  EXPECT_EQ(s.Boxes().size(), 1u);
}

// An option button chosen through its accessibility action is chosen as by a click: the
// OCR language follows and the other button clears. (Text recognition is on: the remote
// OCR service has a watch folder.)
TEST_F(StationWindow, AScreenReaderChoosesTheOcrLanguageThroughTheOptionButtons) {
  // A user folder under the watch folder, listed in WatchPath.txt, gives the window the remote
  // text recognition the option buttons depend on.
  fs::create_directories(root / "watch/Alice");
  WriteFile(server / "Manager/WatchPath.txt", (root / "watch").string() + ";0\r\n");
  StationDriver& s = Launch();
  frmScanner& w = s.Model();
  // French is chosen first and English second. Each pass expects only the chosen option's value to
  // be 1, so the second pass also proves that French was cleared.
  for (const auto& [option, language] : {std::pair{"optFrench", "French"}, std::pair{"optEnglish", "English"}}) {
    SCOPED_TRACE(option);
    QAccessibleActionInterface* actions = Accessible(s.WidgetOf(option)).actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(w.ocrState.sOCRLanguage, language);
    EXPECT_EQ(w.optFrench.Value(), std::string(option) == "optFrench" ? 1 : 0);
    EXPECT_EQ(w.optEnglish.Value(), std::string(option) == "optEnglish" ? 1 : 0);
    // The widget's checked state must agree with the model, so the view cannot show a choice the
    // model has dropped.
    EXPECT_EQ(qobject_cast<QAbstractButton*>(&s.WidgetOf("optFrench"))->isChecked(), w.optFrench.Value() == 1);
  }
}

TEST_F(StationWindow, ControlsAreNamedAnnouncedByKindAndNotClipped) {
  StationDriver& s = Launch();
  struct Expected {
    const char* control;
    QAccessible::Role role;
    const char* name;
  };
  // Each control is paired with the role and text a screen reader should announce for it.
  for (const Expected& e : {Expected{"optEnglish", QAccessible::RadioButton, "English"},
                            Expected{"optFrench", QAccessible::RadioButton, "French"},
                            Expected{"chkOCR", QAccessible::CheckBox, "Text Recognition"},
                            Expected{"chkTrimToSize", QAccessible::CheckBox, "Trim to Size"},
                            Expected{"TxtPages", QAccessible::EditableText, "Pages"},
                            Expected{"txtOCR", QAccessible::EditableText, "OCR messages"},
                            Expected{"cmbScanTo", QAccessible::ComboBox, "Scan to User"},
                            Expected{"cmbResolution", QAccessible::ComboBox, "Resolution"}}) {
    SCOPED_TRACE(e.control);
    QAccessibleInterface& face = Accessible(s.WidgetOf(e.control));
    EXPECT_EQ(face.role(), e.role);
    // A list is announced by its shown entry; its description says what it is.
    const auto kind = e.role == QAccessible::ComboBox ? QAccessible::Description : QAccessible::Name;
    EXPECT_EQ(face.text(kind).toStdString(), e.name);
  }
  // Every check box and option button shows its whole box and caption.
  for (Control* control : s.Model().Controls()) {
    if (control->Kind() != ControlKind::CheckBox && control->Kind() != ControlKind::OptionButton) continue;
    SCOPED_TRACE(control->Name());
    QWidget& widget = s.WidgetOf(control->Name());
    EXPECT_GE(widget.width(), widget.sizeHint().width());
    EXPECT_GE(widget.height(), widget.sizeHint().height());
  }
}

TEST_F(StationWindow, TheMessageLineSaysWhereTheDocumentWentUntilTheNextJobStarts) {
  StationDriver& s = Launch();
  // This legend is what the message line shows when no delivery has happened yet, and it comes
  // back whenever a job starts.
  const std::string legend = "The red arrow beside the Scanner Settings indicates non-default settings.";
  EXPECT_EQ(s.Text("lblMessage"), legend);
  s.Choose("cmbScanTo", "ALICE");
  s.Click("CmdStartJob");
  s.Click("cmdCloseJob");
  EXPECT_EQ(s.Text("lblMessage"), "Delivered Scanner-1.pdf to ALICE");
  // Starting the next job replaces the delivery message with the legend again.
  s.Click("CmdStartJob");
  EXPECT_EQ(s.Text("lblMessage"), legend);
  s.Click("cmdCloseJob");
  EXPECT_EQ(s.Text("lblMessage"), "Delivered Scanner-2.pdf to ALICE");
  s.Choose("cmbScanTo", "BOB");
  s.Click("CmdStartJob");
  s.Click("cmdCloseJob");
  // BOB's first document is also Scanner-1.pdf after ALICE got two, so the file number counts
  // separately in each user's inbox.
  EXPECT_EQ(s.Text("lblMessage"), "Delivered Scanner-1.pdf to BOB");
  EXPECT_TRUE(s.Boxes().empty()) << s.Boxes()[0].text;
}

TEST_F(StationWindow, AboutFolvexScanTellsWhatTheStationUses) {
  // A Setup.ini file is written so that the About box has a file to name on its "Setup.ini read"
  // line.
  WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\nRemoteScanPath=\r\n");
  StationDriver& s = Launch();
  // The answer is planned before the menu command because the About box is modal and gets answered
  // while Menu runs. The match only has to appear somewhere in the box's text or title.
  s.Answer("Folvex Scan 1.", "OK");
  s.Menu("mnuAbout");
  ASSERT_EQ(s.Boxes().size(), 1u);
  EXPECT_EQ(s.Boxes()[0].title, "About Folvex Scan");
  const std::string& text = s.Boxes()[0].text;
  EXPECT_TRUE(Contains(text, "Working folder: " + Working().string())) << text;
  // Only the start of the log file's path is matched, since the name goes on after "FolvexScan_".
  EXPECT_TRUE(Contains(text, "Log file: " + (Working() / "FolvexScan/Log Files/FolvexScan_").string())) << text;
  EXPECT_TRUE(Contains(text, "Setup.ini read: " + (programFolder / "Setup.ini").string())) << text;
  EXPECT_TRUE(Contains(text, "Scanner in use: Folvex Virtual Scanner")) << text;
}

}  // namespace
}  // namespace folvex::e2e
