#pragma once
// Acting on the modal dialog that the code under test opens: the action runs inside
// the dialog's own event loop, as soon as the dialog is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>

namespace folvex::test {

// Runs act on the next modal dialog of type Dialog. If none comes up, the test fails
// and whatever modal window is open is rejected, so that the test cannot hang.
void WhenModalShown(std::function<void(QWidget&)> act);

template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
  WhenModalShown([act](QWidget& widget) {
    auto* dialog = qobject_cast<Dialog*>(&widget);
    if (dialog == nullptr) {
      ADD_FAILURE() << "the modal window is a " << widget.metaObject()->className();
      widget.close();
      return;
    }
    act(*dialog);
  });
}

}  // namespace folvex::test
