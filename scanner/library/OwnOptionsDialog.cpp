/*
 * Runs the source's own options dialog through the desktop and then applies only the values the
 * user changed. It finds each changed value by comparing every returned option, by name, with a
 * copy taken before the dialog opened.
 */
#include "scanner/library/OwnOptionsDialog.h"

#include <algorithm>

#include "scanner/library/ScannerLog.h"

namespace folvex::scanner::library {

bool RunOwnOptionsDialog(Desktop& desktop, ScanSource& source) {
  SourceOptionsForm form{source.Name(), source.OwnOptions()};
  // A copy of the values as shown. The dialog edits form.options in place, so this copy is the
  // only record of what each value was before; an option absent from it is never applied.
  const std::vector<SourceOption> shown = form.options;
  if (!desktop.ShowSourceOptions(form)) {
    ScannerTrace("Options dialog of '" + source.Name() + "' cancelled.");
    return false;
  }
  for (const SourceOption& option : form.options) {
    const auto before =
        std::find_if(shown.begin(), shown.end(), [&](const SourceOption& o) { return o.name == option.name; });
    if (before != shown.end() && before->value != option.value) source.ApplyOwnOption(option.name, option.value);
  }
  return true;
}

}  // namespace folvex::scanner::library
