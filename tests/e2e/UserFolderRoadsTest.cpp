// The OCR roads and the delivery for users whose folders are named as offices name them:
// lower case, with blanks, long, non-ASCII, and an account whose inbox folder differs
// in letter case from the account name. Each job lands in the user's real folder and the
// station stays open.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "jobs/ScanJob.h"
#include "settings/StationFolders.h"
#include "tests/e2e/EndToEndTest.h"

namespace folvex::e2e {
namespace {

namespace fs = std::filesystem;

std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The account the station runs as, and the same name with its letter case flipped.
std::string Account() { return getpwuid(geteuid())->pw_name; }
std::string FlippedCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

const std::vector<std::string> kOfficeUsers = {"bob", "Front Desk", std::string(150, 'k') + "ey",
                                               "Zoë Ångström-Łukasz"};

class UserFolderRoads : public EndToEndTest {
 protected:
  // The pages of a TIFF file as tiffinfo counts them; 0 when it is none.
  static int TiffPages(const fs::path& path) {
    return std::atoi(Output("tiffinfo '" + path.string() + "' 2>/dev/null | grep -c 'TIFF Directory'").c_str());
  }
  // Scans one three-page job for the user listed as entry and closes it.
  void ScanJobFor(const std::string& entry) {
    station->Choose("cmbScanTo", entry);
    station->Click("CmdStartJob");
    ASSERT_EQ(JobCommands(), kOpen) << entry << ": " << station->Text("lblStatus");
    station->Click("cmdCloseJob");
    ASSERT_FALSE(station->Ended()) << entry;
    ASSERT_EQ(JobCommands(), kReady) << entry;
  }
};

TEST_F(UserFolderRoads, TheRemoteRouteQueuesIntoEachUsersRealFolderUnderTheRemoteRoot) {
  const fs::path remote = root / "remote users";
  for (const std::string& user : kOfficeUsers) fs::create_directories(remote / user);
  WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\nRemoteScanPath=" + remote.string() + "\r\n");

  StationDriver& s = Launch();
  ASSERT_EQ(s.Text("lblOCR"), "Text Recognition is ON/Remote");
  for (const std::string& user : kOfficeUsers) {
    ScanJobFor(Capitals(user));
    EXPECT_EQ(TiffPages(remote / user / "ScannerRemoteOCR.tif"), 3) << user;
    EXPECT_TRUE(fs::exists(remote / user / "message.msg")) << user;
  }
  EXPECT_EQ(s.Model().scanJob.nJobNumber, 1 + static_cast<int>(kOfficeUsers.size()));
  EXPECT_TRUE(s.Boxes().empty()) << s.Boxes()[0].text;
  // No folder was made beside the users' own.
  EXPECT_EQ(std::distance(fs::directory_iterator(remote), fs::directory_iterator()),
            static_cast<long>(kOfficeUsers.size()));
}

TEST_F(UserFolderRoads, TheRemoteRouteFindsTheQueueFolderUnderTheWatchFolderInAnyCase) {
  // The server's watch folder names the users' queues in its own letter case.
  const fs::path watch = root / "watch";
  fs::remove(Inbox("Bob"));  // the office's "bob" instead
  for (const std::string& user : kOfficeUsers) {
    fs::create_directories(Inbox(user));
    fs::create_directories(watch / FlippedCase(user));
  }
  fs::create_directories(Inbox(FlippedCase(Account())));
  fs::create_directories(watch / Capitals(Account()));
  WriteFile(server / "Manager/WatchPath.txt", watch.string() + ";12\r\n");

  StationDriver& s = Launch();
  ASSERT_EQ(s.Text("lblOCR"), "Text Recognition is ON/Remote");
  for (const std::string& user : kOfficeUsers) {
    ScanJobFor(Capitals(user));
    EXPECT_EQ(TiffPages(watch / FlippedCase(user) / "ScannerRemoteOCR.tif"), 3) << user;
  }
  ScanJobFor("Local Inbox");
  EXPECT_EQ(TiffPages(watch / Capitals(Account()) / "ScannerRemoteOCR.tif"), 3);
  EXPECT_TRUE(s.Boxes().empty()) << s.Boxes()[0].text;
}

TEST_F(UserFolderRoads, LocalInboxDeliversIntoTheAccountsInboxWhoseNameDiffersInCase) {
  const std::string inbox = FlippedCase(Account());
  ASSERT_NE(inbox, Account());
  fs::create_directories(Inbox(inbox));

  StationDriver& s = Launch();
  ASSERT_EQ(s.Text("cmbScanTo"), "Local Inbox");
  s.Click("CmdStartJob");  // the shown "Local Inbox", never picked
  s.Click("cmdCloseJob");
  EXPECT_EQ(PdfsIn(Inbox(inbox)), std::vector<std::string>{"Scanner-1.pdf"});

  ScanJobFor("ALICE");
  ScanJobFor("Local Inbox");  // picked again
  EXPECT_EQ(PdfsIn(Inbox(inbox)), (std::vector<std::string>{"Scanner-1.pdf", "Scanner-2.pdf"}));
  EXPECT_FALSE(fs::exists(Inbox(Account()))) << "no second inbox made for the account";
  EXPECT_TRUE(s.Boxes().empty()) << s.Boxes()[0].text;
}

TEST_F(UserFolderRoads, AUserOrTitleThatWouldShiftTheJobTicketIsRefusedBeforeAnyPageIsScanned) {
  const fs::path watch = root / "watch";
  for (const char* user : {"Smith; J", "Alice"}) {
    fs::create_directories(Inbox(user));
    fs::create_directories(watch / user);
  }
  WriteFile(server / "Manager/WatchPath.txt", watch.string() + ";0\r\n");
  StationDriver& s = Launch();
  ASSERT_EQ(s.Text("lblOCR"), "Text Recognition is ON/Remote");

  s.Choose("cmbScanTo", "SMITH; J");
  s.Answer("user folder \"Smith; j\"", "OK");
  s.Click("CmdStartJob");
  EXPECT_EQ(JobCommands(), kReady);
  EXPECT_EQ(s.Text("TxtPages"), "Pages: 0");
  EXPECT_FALSE(fs::exists(Working() / "ScanTemp/job1")) << "no job folder, no ticket";
  EXPECT_NE(Log().find("<CmdStartJob_Click>  Job not started.  The name of the user folder \"Smith; j\""),
            std::string::npos)
      << Log();

  // The next user's job goes through, its ticket whole.
  ScanJobFor("ALICE");
  EXPECT_EQ(TiffPages(watch / "Alice/ScannerRemoteOCR.tif"), 3);
  EXPECT_FALSE(s.Ended());
}

TEST_F(UserFolderRoads, WindowsPathsInTheServersFilesAreMappedToTheMountedShares) {
  const fs::path sDrive = root / "s-drive";
  fs::create_directories(sDrive / "Ocr/Queue/Alice");
  WriteFile(programFolder / "Setup.ini", "[DEFAULTPATHS]\r\nRemoteScanPath=\r\n[PathMap]\r\n\\\\docserver\\dm=" +
                                             server.string() + "\r\nS:\\=" + sDrive.string() + "\r\n");
  WriteFile(Working() / "serverpath.txt", "\\\\DOCSERVER\\DM\r\n");
  const fs::path list = server / "Manager/WatchPath.txt";
  WriteFile(list, "T:\\Gone;0\r\nS:\\Ocr\\Queue;4\r\n");

  StationDriver& s = Launch();
  EXPECT_EQ(s.Model().folders.sServerPath, server.string());
  EXPECT_EQ(s.Entries("cmbScanTo").size(), 3u) << "Local Inbox, ALICE and BOB from the mapped server";
  ASSERT_EQ(s.Text("lblOCR"), "Text Recognition is ON/Remote");
  // The unmapped line is reported once, naming its file and the section to add.
  const std::string unmapped = "<PathMap>  'T:\\Gone' from " + list.string() + " is a Windows path that no [PathMap]";
  EXPECT_NE(Log().find(unmapped), std::string::npos) << Log();

  ScanJobFor("ALICE");
  EXPECT_EQ(TiffPages(sDrive / "Ocr/Queue/Alice/ScannerRemoteOCR.tif"), 3);
  EXPECT_NE(s.Text("txtOCR").find("4 pages in queue"), std::string::npos) << s.Text("txtOCR");
  const std::string log = Log();
  EXPECT_EQ(log.find(unmapped, log.find(unmapped) + 1), std::string::npos)
      << "not reported again at the pick or the close";
  EXPECT_NE(log.find("<PathMap>  '\\\\DOCSERVER\\DM' from "), std::string::npos) << log;
  EXPECT_NE(log.find("is '" + (sDrive / "Ocr/Queue").string() + "'"), std::string::npos) << log;
}

}  // namespace
}  // namespace folvex::e2e
