#pragma once
// What other subsystems ask of the scanner selection: the guard that opens the default
// source before the scanner is used.
namespace folvex::scanner {

// Opens the default source unless it is open; says in a box when it cannot be opened
// (the caller goes on: the scanner's own calls then fail).
void CheckTwainSource();

}  // namespace folvex::scanner
