// "Remote Scan Setup" on real folders: switching remote mode off and on, the choices
// that write nothing, where the root is written when the program folder is read-only,
// and the failures that leave the mode as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/StationError.h"
#include "settings/StationFolders.h"
#include "tests/destinations/DestinationsTest.h"
#include "tests/support/Unwritable.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::string>;

// The text of the "Re-Start Program" message, shown after each switch that was written.
const char* const kRestart =
    "The Folvex Scan Program needs to be restarted after changing the \"Remote Scan\" option. The program will now "
    "close";

// alice under the server's FilesToArchive, and bob and carol under picked, make the "Scan to User"
// list show which mode a start read. Local mode lists Local Inbox and ALICE; remote mode lists BOB
// and CAROL.
class RemoteScanSetupTest : public DestinationsTest {
 protected:
  RemoteScanSetupTest() {
    MakeFolders(server / "FilesToArchive", {"alice"});
    MakeFolders(picked, {"bob", "carol"});
  }
  // One test sets XDG_CONFIG_HOME. The environment is process-wide, so it is cleared here to keep
  // later tests on the default config folder.
  ~RemoteScanSetupTest() override { unsetenv("XDG_CONFIG_HOME"); }

  // Picks a folder in the next picker and answers the next question with answer.
  void PickFolder(const fs::path& folder, MsgBoxResult answer = vbYes) {
    // Answers are queued and used in order: the folder for the next picker, the result for the
    // next question.
    desktop.folderAnswers.push_back(folder.string());
    desktop.msgBoxAnswers.push_back(answer);
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const ShownMessage& message : desktop.messages) titles.push_back(message.title);
    return titles;
  }
  // Builds the expected Setup.ini content, with the same header that WriteSetupIni writes.
  static std::string Setup(const std::string& lines) { return "[DEFAULTPATHS]\r\n" + lines; }

  const fs::path picked = root / "vpn/UserFolders";
};

// With remote mode on, the command switches off without a picker or a confirmation. Only the
// restart notice is shown, RemoteScanPath is written empty while SettingsFolder is kept, and the
// program unloads.
TEST_F(RemoteScanSetupTest, SwitchingRemoteOffEmptiesTheRootAndShutsDown) {
  const fs::path remote = root / "remote";
  MakeFolders(remote, {"dave"});
  WriteSetupIni("SettingsFolder=" + root.string() + "\r\nRemoteScanPath=" + remote.string() + "\r\n");
  {
    const auto window = Start();
    ASSERT_EQ(window->mnuRemoteScan.Value(), 1);
    PlaceShutdownMarker();
    window->mnuRemoteScan.UserClick();

    EXPECT_EQ(ReadFile(programFolder / "Setup.ini"),
              Setup("SettingsFolder=" + root.string() + "\r\nRemoteScanPath=\r\n"));
    EXPECT_EQ(window->folders.sRemoteScanPath, "");
    EXPECT_EQ(window->mnuRemoteScan.Value(), 0);
    EXPECT_EQ(window->folders.sServerPath, server.string());
    ASSERT_EQ(Titles(), (Entries{"Re-Start Program"}));
    EXPECT_EQ(desktop.messages[0].text, kRestart);
    EXPECT_TRUE(window->Unloaded());
    EXPECT_TRUE(ShutdownRan());  // the normal shutdown, which saves Settings.ini
    const std::string log = Log();
    // Each expected line is searched from where the one before was found, so the lines must appear
    // in this order; the ASSERT stops the search once one is missing.
    size_t at = log.find("<mnuRemoteScan_Click>  Start.");
    for (const std::string& line :
         {std::string("<mnuRemoteScan_Click>  RemoteScan=True"),
          "<mnuRemoteScan_Click>  sServerPath='" + server.string() + "'",
          std::string("<mnuRemoteScan_Click>  Shutdown Application. The Folvex Scan Program needs to be restarted "
                      "after changing the \"Remote Scan\" option")}) {
      ASSERT_NE(at, std::string::npos);
      at = log.find(line, at);
      EXPECT_NE(at, std::string::npos) << line;
    }
    // The click ends the program, so the handler must log no End line.
    EXPECT_EQ(log.find("<mnuRemoteScan_Click>  End."), std::string::npos);
  }
  // The new start reads the written file: local mode, with Local Inbox and ALICE listed.
  const auto next = Start();
  EXPECT_EQ(next->mnuRemoteScan.Value(), 0);
  EXPECT_EQ(next->cmbScanTo.List(), (Entries{"Local Inbox", "ALICE"}));
}

TEST_F(RemoteScanSetupTest, APickedFolderConfirmedWithYesIsWrittenAndListedAtTheNextStart) {
  // The hook runs as the picker opens and records whether home/FolvexScan already exists, checking
  // that the command makes that folder first.
  bool fixedFolderBeforePicker = false;
  desktop.onBrowseForFolder = [&] { fixedFolderBeforePicker = fs::is_directory(home / "FolvexScan"); };
  {
    const auto window = Start();
    PlaceShutdownMarker();
    PickFolder(picked);
    window->mnuRemoteScan.UserClick();

    EXPECT_TRUE(fixedFolderBeforePicker);
    EXPECT_EQ(desktop.prompts, (Entries{"Select a Folder to Scan to"}));
    ASSERT_EQ(Titles(), (Entries{"Confirm Change", "Re-Start Program"}));
    EXPECT_EQ(desktop.messages[0].text, "Are you sure that you want to change the Remote Scan Path?");
    EXPECT_EQ(desktop.messages[0].style, vbYesNo);
    EXPECT_EQ(desktop.messages[1].text, kRestart);
    // There was no Setup.ini before, so the written file holds only the header and the new
    // RemoteScanPath.
    EXPECT_EQ(ReadFile(programFolder / "Setup.ini"), Setup("RemoteScanPath=" + picked.string() + "\r\n"));
    // sServerPath takes the picked folder at once, before the restart.
    EXPECT_EQ(window->folders.sServerPath, picked.string());
    EXPECT_TRUE(ShutdownRan());
  }
  const auto next = Start();
  EXPECT_EQ(next->mnuRemoteScan.Value(), 1);
  EXPECT_EQ(next->folders.sServerPath, picked.string());
  EXPECT_EQ(next->cmbScanTo.List(), (Entries{"BOB", "CAROL"}));
}

// The first click picks a folder and answers No. The second finds no queued folder, so its picker
// is cancelled and no question follows, which leaves one "Confirm Change" for two prompts.
TEST_F(RemoteScanSetupTest, NoOrACancelledPickerWritesNothingAndTheCommandOffersThePickerAgain) {
  const auto window = Start();
  PickFolder(picked, vbNo);
  window->mnuRemoteScan.UserClick();
  window->mnuRemoteScan.UserClick();  // the picker cancelled

  EXPECT_EQ(desktop.prompts.size(), 2u);
  EXPECT_EQ(Titles(), (Entries{"Confirm Change"}));
  EXPECT_FALSE(fs::exists(programFolder / "Setup.ini"));
  EXPECT_FALSE(fs::exists(UserSetupIni()));
  EXPECT_EQ(window->folders.sRemoteScanPath, "");  // the declined choice is forgotten
  EXPECT_EQ(window->mnuRemoteScan.Value(), 0);
  EXPECT_FALSE(window->Unloaded());
  // The window is still in local mode, so index 1 is ALICE and resolves under the server's
  // FilesToArchive.
  window->cmbScanTo.UserChoose(1);
  EXPECT_EQ(window->folders.sTargetPath, (server / "FilesToArchive/alice").string());

  PickFolder(picked);
  window->mnuRemoteScan.UserClick();
  EXPECT_EQ(ReadFile(programFolder / "Setup.ini"), Setup("RemoteScanPath=" + picked.string() + "\r\n"));
  EXPECT_TRUE(window->Unloaded());
}

// An unreachable root leaves the start in local mode. Its start-up messages are cleared so that
// only the command's messages are counted.
TEST_F(RemoteScanSetupTest, AfterAnUnreachableRootAtStartUpTheCommandOffersThePicker) {
  WriteSetupIni("RemoteScanPath=" + (root / "gone").string() + "\r\n");
  const auto window = Start();
  ASSERT_EQ(window->mnuRemoteScan.Value(), 0);
  desktop.messages.clear();

  PickFolder(picked);
  // With the mode off, the command offers the picker rather than switching off.
  window->mnuRemoteScan.UserClick();
  EXPECT_EQ(desktop.prompts.size(), 1u);
  EXPECT_EQ(Titles(), (Entries{"Confirm Change", "Re-Start Program"}));
  EXPECT_EQ(ReadFile(programFolder / "Setup.ini"), Setup("RemoteScanPath=" + picked.string() + "\r\n"));
}

// Unwritable keeps the program folder and its Setup.ini read-only for the block. The choice goes
// to the user's Setup.ini with only RemoteScanPath, and the administrator's file stays as written.
TEST_F(RemoteScanSetupTest, WithTheProgramFolderReadOnlyTheChoiceLandsInTheUsersSetupIni) {
  const std::string adminFile = Setup("SettingsFolder=*My Documents*\r\nRemoteScanPath=\r\n");
  WriteSetupIni("SettingsFolder=*My Documents*\r\nRemoteScanPath=\r\n");
  {
    const Unwritable installed({programFolder, programFolder / "Setup.ini"});
    const auto window = Start();
    PickFolder(picked);
    window->mnuRemoteScan.UserClick();
    EXPECT_EQ(Titles(), (Entries{"Confirm Change", "Re-Start Program"}));
    EXPECT_TRUE(window->Unloaded());
  }
  EXPECT_EQ(ReadFile(programFolder / "Setup.ini"), adminFile);
  EXPECT_EQ(ReadFile(UserSetupIni()), Setup("RemoteScanPath=" + picked.string() + "\r\n"));
  EXPECT_NE(Log().find("<SaveRemoteScanPath>  Written.  sSetupIniPath='" + UserSetupIni().string() + "'"),
            std::string::npos);

  // The next start reads the user's file over the administrator's empty RemoteScanPath, so it
  // starts in remote mode.
  const auto next = Start();
  EXPECT_EQ(next->mnuRemoteScan.Value(), 1);
  EXPECT_EQ(next->cmbScanTo.List(), (Entries{"BOB", "CAROL"}));
}

// Here the administrator's file turns remote mode on. Switching off writes an empty RemoteScanPath
// to the user's Setup.ini, and that empty value wins at the next start.
TEST_F(RemoteScanSetupTest, WithTheProgramFolderReadOnlySwitchingOffOverridesTheAdministratorsRoot) {
  const fs::path config = root / "config";  // XDG_CONFIG_HOME is honoured
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // The scanner settings the constructor wrote under home are written again under the moved config
  // folder.
  WriteFile(config / "FolvexScan/Scanners.ini",
            "[Scanners]\r\nVirtualScanner=1\r\nSaneDevices=0\r\nDefaultSource=Folvex Virtual Scanner\r\n");
  WriteSetupIni("RemoteScanPath=" + picked.string() + "\r\n");
  {
    const Unwritable installed({programFolder, programFolder / "Setup.ini"});
    const auto window = Start();
    ASSERT_EQ(window->mnuRemoteScan.Value(), 1);
    window->mnuRemoteScan.UserClick();
    EXPECT_EQ(Titles(), (Entries{"Re-Start Program"}));
  }
  EXPECT_EQ(ReadFile(config / "FolvexScan/Setup.ini"), Setup("RemoteScanPath=\r\n"));

  const auto next = Start();
  EXPECT_EQ(next->mnuRemoteScan.Value(), 0);
  EXPECT_EQ(next->cmbScanTo.List(), (Entries{"Local Inbox", "ALICE"}));
}

TEST_F(RemoteScanSetupTest, AWriteFailingEverywhereIsReportedAndTheModeStaysAsItWas) {
  const std::string adminFile = Setup("RemoteScanPath=\r\n");
  WriteSetupIni("RemoteScanPath=\r\n");
  // Making the user's config folder read-only as well leaves no place to write.
  const Unwritable everywhere({programFolder, programFolder / "Setup.ini", home / ".config/FolvexScan"});
  const auto window = Start();
  PickFolder(picked);
  window->mnuRemoteScan.UserClick();

  ASSERT_EQ(Titles(), (Entries{"Confirm Change", "Error"}));
  // rfind at offset 0 is a starts-with check: the message must begin with the procedure name and
  // the error number.
  EXPECT_EQ(desktop.messages[1].text.rfind("Error in FolvexScan.SaveRemoteScanPath\r\nError Number: 75", 0), 0u);
  EXPECT_NE(desktop.messages[1].text.find("RemoteScanPath could not be written to Setup.ini: neither " +
                                          (programFolder / "Setup.ini").string() + " nor " + UserSetupIni().string() +
                                          " could be written"),
            std::string::npos)
      << desktop.messages[1].text;
  // A failed write neither unloads nor ends the program, and nothing of the choice is kept.
  EXPECT_FALSE(window->Unloaded());
  EXPECT_FALSE(desktop.ended);
  EXPECT_EQ(window->folders.sRemoteScanPath, "");
  EXPECT_EQ(window->folders.sServerPath, server.string());
  EXPECT_EQ(ReadFile(programFolder / "Setup.ini"), adminFile);
  EXPECT_FALSE(fs::exists(UserSetupIni()));
}

// A switch-off that cannot be written shows only the error, with no restart notice, and keeps
// remote mode and its path.
TEST_F(RemoteScanSetupTest, SwitchingOffThatCannotBeWrittenKeepsRemoteMode) {
  WriteSetupIni("RemoteScanPath=" + picked.string() + "\r\n");
  const Unwritable everywhere({programFolder, programFolder / "Setup.ini", home / ".config/FolvexScan"});
  const auto window = Start();
  window->mnuRemoteScan.UserClick();

  EXPECT_EQ(Titles(), (Entries{"Error"}));
  EXPECT_FALSE(window->Unloaded());
  EXPECT_EQ(window->mnuRemoteScan.Value(), 1);
  EXPECT_EQ(window->folders.sRemoteScanPath, picked.string());
  // The list still comes from picked, so index 0 is BOB.
  window->cmbScanTo.UserChoose(0);
  EXPECT_EQ(window->folders.sTargetPath, (picked / "bob").string());
}

// A name holding a line break is refused right after the picker, before any question. No answer is
// queued and nothing is written.
TEST_F(RemoteScanSetupTest, AFolderNameWithALineBreakIsRefused) {
  const fs::path broken = root / "Front\nDesk";
  MakeFolders(broken, {"erin"});
  const auto window = Start();
  desktop.folderAnswers.push_back(broken.string());
  window->mnuRemoteScan.UserClick();

  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "The folder " + broken.string() +
                " cannot be the Remote Scan Path: its name holds a line break, which Setup.ini cannot keep. Please "
                "rename the folder or select another one.");
  EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");
  EXPECT_FALSE(fs::exists(programFolder / "Setup.ini"));
  EXPECT_FALSE(fs::exists(UserSetupIni()));
  EXPECT_FALSE(window->Unloaded());
}

TEST_F(RemoteScanSetupTest, AFailingPickerIsShownAndNothingChanges) {
  const auto window = Start();
  // The hook throws from inside the picker, and the shown message is built from the error's text.
  desktop.onBrowseForFolder = [] { throw base::StationError(base::kErrPermissionDenied, "Permission denied"); };
  window->mnuRemoteScan.UserClick();

  EXPECT_EQ(Titles(), (Entries{"Folvex Scanner"}));
  EXPECT_EQ(desktop.messages[0].text,
            "Function FolderBrowse failed with error Permission denied. Please notify your System Administrator or "
            "Folvex Vendor of this error.");
  EXPECT_FALSE(fs::exists(programFolder / "Setup.ini"));
  EXPECT_FALSE(window->Unloaded());
  // The handler still reaches its End line, so the failure is handled inside it.
  EXPECT_NE(Log().find("<mnuRemoteScan_Click>  End."), std::string::npos);
}

TEST_F(RemoteScanSetupTest, AFixedFolderThatCannotBeCreatedIsReportedAndNoPickerOpens) {
  const auto window = Start();
  // The home folder is locked after Start, so the fixed folder home/FolvexScan cannot be created;
  // the command reports error 70 and never opens the picker.
  const Unwritable lockedHome({home});
  window->mnuRemoteScan.UserClick();

  ASSERT_EQ(Titles(), (Entries{"Error"}));
  EXPECT_EQ(desktop.messages[0].text.rfind("Error in FolvexScan.mnuRemoteScan_Click\r\nError Number: 70", 0), 0u);
  EXPECT_TRUE(desktop.prompts.empty());
  EXPECT_FALSE(fs::exists(home / "FolvexScan"));
}

}  // namespace
}  // namespace folvex::test
