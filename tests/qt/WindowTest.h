#pragma once
// A station fixture with the window model and its real Qt view.
#include <QAction>
#include <QWidget>
#include <string>

#include "app/qt/ScannerWindow.h"
#include "tests/support/StationTest.h"
#include "window/frmScanner.h"

namespace folvex::test {

class WindowTest : public StationTest {
 public:
  // The widget, action or timer that shows a control of the model.
  template <class Shown = QWidget>
  Shown& ViewOf(const Control& control) {
    auto* shown = view.findChild<Shown*>(QString::fromStdString(control.Name()));
    if (shown == nullptr) throw std::runtime_error("no view of " + control.Name());
    return *shown;
  }

  frmScanner model;
  ScannerWindow view{model};
};

}  // namespace folvex::test
