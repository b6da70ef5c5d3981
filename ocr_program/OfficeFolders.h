#pragma once
// The folders the OCR program shares with the station and the document server, found as
// the station finds them: the working folder in the application-data folder, the server
// root that its serverpath.txt names (Windows paths mapped by Setup.ini's [PathMap]),
// the users' inboxes under FilesToArchive, looked up without regard to letter case.
#include <optional>
#include <string>
#include <vector>

namespace folvex::ocr_program {

// $HOME when it is an absolute path, else the account's home folder.
std::string HomeFolder();
// $XDG_DATA_HOME/FolvexTemp, else ~/.local/share/FolvexTemp.
std::string WorkingFolder();
// The folder that holds the running program.
std::string ProgramFolder();
// The server root named by serverpath.txt in the working folder, without the line
// breaks that end it, mapped by [PathMap]; empty when there is none.
std::string ServerRoot(const std::string& workingFolder);
// The entry of folder called name, letter case ignored (the first in listing order of
// those that differ only in case); none when there is none or the folder cannot be read.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name, bool folders);
// The names of the plain files in folder; throws StationError when it cannot be listed.
std::vector<std::string> FilesIn(const std::string& folder);

// Delivers the finished PDF into the inbox as the station names a closed job: the title
// made into a file name (Title.pdf, or Title-001.pdf ... when taken), or the next
// Scanner-<n>.pdf without one. The document appears whole or not at all and never
// replaces a file. Returns the name it got; throws StationError.
std::string DeliverDocument(const std::string& pdf, const std::string& inbox, const std::string& title);

}  // namespace folvex::ocr_program
