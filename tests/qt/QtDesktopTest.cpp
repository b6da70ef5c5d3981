// The desktop services in Qt, each through its real modal dialog.
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "app/qt/QtDesktop.h"
#include "tests/qt/ModalDialogs.h"

namespace folvex::test {
namespace {

// One row of the message-box test: the style passed to MsgBox, the buttons and icon the dialog
// must show, the button the action clicks, and the result MsgBox must then return. For example,
// vbOKCancel + vbExclamation expects Ok and Cancel, a Warning icon and Ok as the default; clicking
// Cancel must make MsgBox return vbCancel.
struct BoxCase {
  const char* name;
  int style;
  std::vector<QMessageBox::StandardButton> buttons;  // the first is the default
  QMessageBox::Icon icon;
  QMessageBox::StandardButton pressed;
  MsgBoxResult result;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const BoxCase& box, std::ostream* out) { *out << box.name; }

class MsgBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The action is queued before MsgBox is called because MsgBox blocks in the dialog's own event
// loop. The checks run inside that loop, and the final click is what closes the dialog so that
// MsgBox can return.
TEST_P(MsgBoxTest, ShowsExactlyTheButtonsAndIconAsked) {
  const BoxCase& box = GetParam();
  QtDesktop desktop;
  WhenShown<QMessageBox>([&box](QMessageBox& shown) {
    EXPECT_EQ(shown.windowTitle(), "Scanner Error");
    // The text was passed with "\r\n" and must show with "\n". The angle brackets must stay as
    // written, which the plain text format below guarantees.
    EXPECT_EQ(shown.text(), "First line\n<Second> line");
    EXPECT_EQ(shown.textFormat(), Qt::PlainText);
    EXPECT_EQ(shown.icon(), box.icon);
    std::vector<QMessageBox::StandardButton> buttons;
    // Buttons are compared as sorted lists, so only the set of buttons counts, not the order the
    // style lays them out in.
    for (QAbstractButton* button : shown.buttons()) buttons.push_back(shown.standardButton(button));
    std::sort(buttons.begin(), buttons.end());
    auto expected = box.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    // The first button listed in the case must be the dialog's default button.
    EXPECT_EQ(shown.defaultButton(), shown.button(box.buttons.front()));
    shown.button(box.pressed)->click();
  });
  // The returned value must follow the button that was clicked, not the default button.
  EXPECT_EQ(desktop.MsgBox("First line\r\n<Second> line", box.style, "Scanner Error"), box.result);
}

// Each style adds an icon flag to a button set. The last lambda names each instance after its
// case, so a case name must be a valid test name.
INSTANTIATE_TEST_SUITE_P(
    EveryButtonSetAndIcon, MsgBoxTest,
    ::testing::Values(BoxCase{"OkOnly", vbOKOnly, {QMessageBox::Ok}, QMessageBox::NoIcon, QMessageBox::Ok, vbOK},
                      BoxCase{"OkCancelExclamation",
                              vbOKCancel + vbExclamation,
                              {QMessageBox::Ok, QMessageBox::Cancel},
                              QMessageBox::Warning,
                              QMessageBox::Cancel,
                              vbCancel},
                      BoxCase{"AbortRetryIgnoreCritical",
                              vbAbortRetryIgnore + vbCritical,
                              {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
                              QMessageBox::Critical,
                              QMessageBox::Ignore,
                              vbIgnore},
                      BoxCase{"YesNoCancelQuestion",
                              vbYesNoCancel + vbQuestion,
                              {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
                              QMessageBox::Question,
                              QMessageBox::No,
                              vbNo},
                      BoxCase{"YesNoQuestion",
                              vbYesNo + vbQuestion,
                              {QMessageBox::Yes, QMessageBox::No},
                              QMessageBox::Question,
                              QMessageBox::Yes,
                              vbYes},
                      BoxCase{"RetryCancelInformation",
                              vbRetryCancel + vbInformation,
                              {QMessageBox::Retry, QMessageBox::Cancel},
                              QMessageBox::Information,
                              QMessageBox::Retry,
                              vbRetry}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty title must not give an untitled box; the application's title is shown instead.
TEST(QtDesktopTest, ABoxWithoutTitleShowsTheApplicationTitle) {
  QtDesktop desktop;
  WhenShown<QMessageBox>([](QMessageBox& shown) {
    EXPECT_EQ(shown.windowTitle(), "Folvex Scanner");
    shown.button(QMessageBox::Ok)->click();
  });
  desktop.MsgBox("Done", vbOKOnly, "");
}

// Accepting returns the typed text and rejecting returns nullopt, so a cancel can be told apart
// from an accepted empty text. The non-ASCII title checks that the text survives the round trip
// between QString and std::string.
TEST(QtDesktopTest, TextPromptShowsTitlePromptAndDefaultAndTellsACancel) {
  QtDesktop desktop;
  WhenShown<QInputDialog>([](QInputDialog& prompt) {
    EXPECT_EQ(prompt.windowTitle(), "Document Title");
    EXPECT_EQ(prompt.labelText(), "Please enter a title");
    EXPECT_EQ(prompt.textValue(), "Scan 1");
    prompt.setTextValue("Invoice März");
    prompt.accept();
  });
  EXPECT_EQ(desktop.InputBox("Please enter a title", "Document Title", "Scan 1"), "Invoice März");

  WhenShown<QInputDialog>([](QInputDialog& prompt) { prompt.reject(); });
  EXPECT_EQ(desktop.InputBox("Please enter a title", "Document Title", "Scan 1"), std::nullopt);
}

// The picker must open at "/" in folder-only mode. Accepting returns the chosen path; a reject
// returns an empty string, not nullopt as the other prompts do.
TEST(QtDesktopTest, FolderPickerStartsAtTheTopAndAcceptsOnlyFolders) {
  QtDesktop desktop;
  const std::string chosen = std::filesystem::temp_directory_path().string();
  WhenShown<QFileDialog>([&chosen](QFileDialog& picker) {
    EXPECT_EQ(picker.windowTitle(), "Select the Remote UserFolders folder");
    EXPECT_EQ(picker.directory().absolutePath(), "/");
    EXPECT_EQ(picker.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(picker.testOption(QFileDialog::ShowDirsOnly));
    picker.setDirectory(QString::fromStdString(chosen));
    static_cast<QDialog&>(picker).accept();  // as the dialog's own button does
  });
  EXPECT_EQ(desktop.BrowseForFolder("Select the Remote UserFolders folder"), chosen);

  WhenShown<QFileDialog>([](QFileDialog& picker) { picker.reject(); });
  EXPECT_EQ(desktop.BrowseForFolder("Select the Remote UserFolders folder"), "");
}

// The chooser is an input dialog whose items are the sources, with the current source preselected.
// Accepting returns the picked entry and rejecting returns nullopt.
TEST(QtDesktopTest, ScannerChooserListsTheSourcesWithTheCurrentOneChosen) {
  QtDesktop desktop;
  const std::vector<std::string> sources = {"Folvex Virtual Scanner", "Noname frontend-tester (test:0)"};
  WhenShown<QInputDialog>([](QInputDialog& chooser) {
    EXPECT_EQ(chooser.comboBoxItems(), QStringList({"Folvex Virtual Scanner", "Noname frontend-tester (test:0)"}));
    // A QListView child is present only when the dialog shows its items as a list.
    EXPECT_NE(chooser.findChild<QListView*>(), nullptr);  // a list, not a drop-down
    EXPECT_EQ(chooser.textValue(), "Noname frontend-tester (test:0)");
    chooser.setTextValue("Folvex Virtual Scanner");
    chooser.accept();
  });
  EXPECT_EQ(desktop.ChooseSource(sources, "Noname frontend-tester (test:0)"), "Folvex Virtual Scanner");

  WhenShown<QInputDialog>([](QInputDialog& chooser) { chooser.reject(); });
  EXPECT_EQ(desktop.ChooseSource(sources, "Folvex Virtual Scanner"), std::nullopt);
}

// Qt stacks override cursors, so the repeated Hourglass must not leave a second cursor behind that
// a single Default cannot clear.
TEST(QtDesktopTest, HourglassAndArrowPointers) {
  QtDesktop desktop;
  desktop.SetMousePointer(MousePointer::Hourglass);
  desktop.SetMousePointer(MousePointer::Hourglass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  desktop.SetMousePointer(MousePointer::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A zero-delay timer only fires when events are processed, so ran is true only if DoEvents ran the
// pending events before it returned.
TEST(QtDesktopTest, PendingEventsRunDuringDoEvents) {
  QtDesktop desktop;
  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  desktop.DoEvents();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace folvex::test
