#pragma once
// Taking a job folder or a queued image so that no other OCR program takes it too, even
// one started twice on the same files: the entry is renamed to a name that carries this
// program's computer and process ("<name>.ocr-<host>-<pid>"). A rename is atomic, so of
// two programs renaming one entry exactly one succeeds. An entry taken by a program that
// no longer runs (killed mid-job) is taken over by the next program of that computer.
#include <optional>
#include <string>
#include <sys/types.h>

namespace folvex::ocr_program {

struct ClaimName {
  std::string original;  // the entry's name before it was taken
  std::string host;
  pid_t pid = 0;
};

// The claim name of this process for an entry.
std::string ClaimedName(const std::string& original);
// The parts of a claim name; none for any other name.
std::optional<ClaimName> ParseClaimName(const std::string& name);
// True when the claim belongs to a process of this computer that no longer runs.
bool Abandoned(const ClaimName& claim);

// Renames folder/name to this process's claim name; the new name, or none when another
// program took it first (or it vanished).
std::optional<std::string> Claim(const std::string& folder, const std::string& name);

}  // namespace folvex::ocr_program
