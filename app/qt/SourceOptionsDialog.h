#pragma once
// The scanner's own options dialog, built from the device's options: a list for a
// choice, a number box for a range, a check box for a switch. "Scan" writes the chosen
// values back into the form; "Cancel" leaves it as it was.
#include <QWidget>

#include "ports/Desktop.h"

namespace folvex {

// Modal; true for "Scan", false for "Cancel". Each editor is named after its option.
bool RunSourceOptionsDialog(SourceOptionsForm& form, QWidget* parent);

}  // namespace folvex
