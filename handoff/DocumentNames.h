#pragma once
// Names of a job's folder and document that depend only on a folder's file names and
// the typed title: what the station and the OCR program both name them by.
#include <cstdint>
#include <string>
#include <vector>

namespace folvex::handoff {

// "Scanner-" + (the highest number after "Scanner-" among the files, all its digits
// read, + 1); "Scanner-1" when there is no such file.
std::string NextScannerStem(const std::vector<std::string>& files);
// The same with ".pdf": the next free "Scanner-<n>.pdf".
std::string NextScannerName(const std::vector<std::string>& files);
// base + "-" + number in three digits (at least) + "." + extension: "Invoice-007.pdf",
// the name a taken document name gives way to.
std::string NumberedName(const std::string& base, int number, const std::string& extension);
// A typed title as a name that stays one file inside its folder: "/", "\" and control
// characters become "_", leading dots become "_" (no hidden file, no "." or ".."), and
// a long title is cut at a character boundary so that a numbered name still fits.
std::string SafeFileName(const std::string& title);

// The N of a job folder named "job<N>", or -1 for any other name.
int32_t JobNumberOf(const std::string& folderName);

}  // namespace folvex::handoff
