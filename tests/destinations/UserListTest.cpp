// The "Scan to User" list on real folders: what start-up lists and shows, the delivery
// folder of a pick, and the two ways a missing users' root ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "settings/StationFolders.h"
#include "tests/destinations/DestinationsTest.h"

namespace folvex::test {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::string>;
using UserListTest = DestinationsTest;

// The file notes.txt is not listed. Only folders are, shown in capitals and sorted after the
// leading Local Inbox.
TEST_F(UserListTest, LocalModeListsTheUserFoldersInCapitalsAndDeliversIntoTheExistingFolder) {
  const fs::path users = server / "FilesToArchive";
  MakeFolders(users, {"sales", "Front Desk"});
  WriteFile(users / "notes.txt", "not a user");
  const auto window = Start();

  EXPECT_EQ(window->cmbScanTo.List(), (Entries{"Local Inbox", "FRONT DESK", "SALES"}));
  EXPECT_EQ(window->cmbScanTo.Text(), "Local Inbox");
  // At start the choice is the shown text in capitals.
  EXPECT_EQ(window->folders.sSendToUser, "LOCAL INBOX");
  EXPECT_TRUE(window->form.Visible());
  EXPECT_TRUE(desktop.messages.empty());

  window->cmbScanTo.UserChoose(1);
  // A pick gives the name with a capital first letter and the rest in lower case, while the
  // delivery path keeps the folder's own spelling.
  EXPECT_EQ(window->folders.sSendToUser, "Front desk");
  EXPECT_EQ(window->folders.sTargetPath, (users / "Front Desk").string());  // the folder as it is named

  window->cmbScanTo.UserChoose(2);
  EXPECT_EQ(window->folders.sSendToUser, "Sales");
  EXPECT_EQ(window->folders.sTargetPath, (users / "sales").string());

  window->cmbScanTo.UserChoose(0);
  EXPECT_EQ(window->folders.sSendToUser, "Local Inbox");
  // Choosing Local Inbox delivers to the station's archive path.
  EXPECT_EQ(window->folders.sTargetPath, window->folders.sArchivePath);
  EXPECT_TRUE(desktop.messages.empty());
}

// An existing but empty users' root still lists the Local Inbox and does not end the program.
TEST_F(UserListTest, ALocalRootWithoutSubFoldersListsTheLocalInboxAlone) {
  MakeFolders(server / "FilesToArchive");
  const auto window = Start();
  EXPECT_EQ(window->cmbScanTo.List(), (Entries{"Local Inbox"}));
  EXPECT_EQ(window->cmbScanTo.Text(), "Local Inbox");
  EXPECT_FALSE(desktop.ended);
}

// In remote mode no Local Inbox entry is added and nothing is chosen at start. The remote folder
// named "Local Inbox" is listed like any other, as LOCAL INBOX at index 1.
TEST_F(UserListTest, RemoteModeHasNoLocalInboxAndShowsNothingUntilAPick) {
  MakeFolders(server / "FilesToArchive", {"alice"});
  const fs::path remote = root / "remote";
  MakeFolders(remote, {"sales", "Front Desk", "Local Inbox"});
  WriteSetupIni("RemoteScanPath=" + remote.string() + "\r\n");
  const auto window = Start();

  EXPECT_EQ(window->cmbScanTo.List(), (Entries{"FRONT DESK", "LOCAL INBOX", "SALES"}));
  EXPECT_EQ(window->cmbScanTo.Text(), "");
  EXPECT_EQ(window->cmbScanTo.ListIndex(), -1);
  EXPECT_EQ(window->folders.sSendToUser, "");

  window->cmbScanTo.UserChoose(2);
  EXPECT_EQ(window->folders.sSendToUser, "Sales");
  EXPECT_EQ(window->folders.sTargetPath, (remote / "sales").string());

  // A folder named like the local inbox sends to the station user's own inbox.
  window->cmbScanTo.UserChoose(1);
  EXPECT_EQ(window->folders.sSendToUser, "Local Inbox");
  EXPECT_EQ(window->folders.sTargetPath, window->folders.sArchivePath);
  // The archive path lies under the server's FilesToArchive, not under the remote root.
  EXPECT_EQ(window->folders.sArchivePath.rfind((server / "FilesToArchive").string() + "/", 0), 0u);
}

TEST_F(UserListTest, ALongNameIsCutInTheUserNameButDeliveredIntoTheListedFolder) {
  const fs::path users = server / "FilesToArchive";
  // 103 characters; the 100th is a two-byte character, which the cut keeps whole.
  const std::string name = "Q" + std::string(98, 'X') + "\xC3\xA9" + "Tail";
  MakeFolders(users, {name});
  const auto window = Start();

  window->cmbScanTo.UserChoose(1);
  // The expected name is "Q", 98 lower-case x and "é": 100 characters in 101 bytes. The cut counts
  // characters, and the rest is lowered as for any pick, while the path keeps the full name.
  EXPECT_EQ(window->folders.sSendToUser, "Q" + std::string(98, 'x') + "\xC3\xA9");
  EXPECT_EQ(window->folders.sTargetPath, (users / name).string());
}

// All three folders fold to SALES in the list. The pick at index 3 resolves to the "SALES" folder,
// and the log counts the three clashing folders.
TEST_F(UserListTest, OfFoldersDifferingOnlyInCaseTheFirstListedIsTakenAndLogged) {
  const fs::path users = server / "FilesToArchive";
  MakeFolders(users, {"sales", "Sales", "SALES"});
  const auto window = Start();
  EXPECT_EQ(window->cmbScanTo.List(), (Entries{"Local Inbox", "SALES", "SALES", "SALES"}));

  window->cmbScanTo.UserChoose(3);
  EXPECT_EQ(window->folders.sTargetPath, (users / "SALES").string());
  EXPECT_NE(Log().find("<cmbScanTo_Click>  3 folders differ only in letter case; the first is taken.  Path='" +
                       (users / "SALES").string() + "'"),
            std::string::npos);
}

// No FilesToArchive exists under the server root, so the program ends at once. It shows one
// OK-only message, the window is unloaded and hidden, and the marker is still present. So the
// normal shutdown did not run and no Settings.ini was saved.
TEST_F(UserListTest, AMissingLocalRootEndsTheProgramAtOnce) {
  PlaceShutdownMarker();
  const auto window = Start();

  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].text,
            "The path to the User Inboxes could not be found. If this is a Remote Scanner installation then select "
            "the \"Set Remote Scan\" option first. The program will now close");
  EXPECT_EQ(desktop.messages[0].title, "Path not Found");
  EXPECT_EQ(desktop.messages[0].style, vbOKOnly);
  EXPECT_TRUE(desktop.ended);
  EXPECT_TRUE(window->Unloaded());
  EXPECT_FALSE(window->form.Visible());
  EXPECT_FALSE(ShutdownRan());
  EXPECT_FALSE(fs::exists(Working() / "Settings.ini"));
  const std::string log = Log();
  EXPECT_NE(log.find("<LoadUserList>  Folder does not exist.  Path='" + (server / "FilesToArchive").string() + "'"),
            std::string::npos);
  // Form_Load stops before its End line.
  EXPECT_EQ(log.find("</Form_Load>  End."), std::string::npos);
}

// A remote root holding only a file counts as having no user subfolders. The message names
// home/FolvexScan three times, in quotes.
TEST_F(UserListTest, ARemoteRootWithoutSubFoldersEndsTheProgramWithTheFourParagraphs) {
  MakeFolders(server / "FilesToArchive", {"alice"});
  const fs::path remote = root / "remote";
  MakeFolders(remote);
  WriteFile(remote / "readme.txt", "a file is no user");
  WriteSetupIni("RemoteScanPath=" + remote.string() + "\r\n");
  PlaceShutdownMarker();
  const auto window = Start();

  // The fixed folder in quotes, as the message embeds it.
  const std::string fixed = "\"" + (home / "FolvexScan").string() + "\"";
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(
      desktop.messages[0].text,
      "There are no \"User\" subfolders in the selected \"Remote Scan\" folder. For Citrix and Terminal Server "
      "you must select the " +
          fixed +
          " folder. For scanning over a VPN you must select \"UserFolders\" from "
          "the VPN mapped drive.\r\n\r\nIf you selected the " +
          fixed +
          " folder and there are no User subfolders "
          "then it probably indicates that you may not have yet logged onto a Citrix or Terminal Server session. "
          "Once you have done this then start Folvex Suite 3 on the remote session. The \"Folvex Router\" program "
          "should launch and automatically create the User folders under the " +
          fixed +
          " folder. Once that "
          "occurs then you should be able to re-start this Folvex Scan program and select a user to scan to with "
          "the \"Forward to User\" button.\r\n\r\nIf the above instructions do not resolve the situation then "
          "contact your Network Administrator.\r\n\r\nThe program will now close.");
  EXPECT_EQ(desktop.messages[0].title, "Folvex Scanner");
  EXPECT_EQ(desktop.messages[0].style, vbOKOnly);
  EXPECT_TRUE(desktop.ended);
  // As with a missing local root, the program ends without the normal shutdown.
  EXPECT_FALSE(ShutdownRan());
  EXPECT_FALSE(fs::exists(Working() / "Settings.ini"));
}

// An unreachable remote root gives three messages in this order, the last one error 76 from
// LoadUserList. Start-up still finishes: the list is empty, the window is shown and Form_Load logs
// its End.
TEST_F(UserListTest, AnUnreachableRemoteRootIsReportedAndStartUpGoesOnWithAnEmptyList) {
  MakeFolders(server / "FilesToArchive", {"alice"});
  WriteSetupIni("RemoteScanPath=" + (root / "gone").string() + "\r\n");
  const auto window = Start();

  ASSERT_EQ(desktop.messages.size(), 3u);
  EXPECT_EQ(desktop.messages[0].title, "Remote Scan Path Not Found");
  EXPECT_EQ(desktop.messages[1].title, "Folder Not Found");
  EXPECT_EQ(desktop.messages[2].title, "Error");
  EXPECT_EQ(desktop.messages[2].text.rfind("Error in FolvexScan.LoadUserList\r\nError Number: 76", 0), 0u)
      << desktop.messages[2].text;
  EXPECT_TRUE(window->cmbScanTo.List().empty());
  EXPECT_TRUE(window->form.Visible());
  EXPECT_FALSE(desktop.ended);
  EXPECT_NE(Log().find("</Form_Load>  End."), std::string::npos);
}

}  // namespace
}  // namespace folvex::test
