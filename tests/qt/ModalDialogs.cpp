#include <gtest/gtest.h>

#include "tests/qt/ModalDialogs.h"

#include <QTimer>

namespace folvex::test {

namespace {
// Passes of the event loop to wait for the dialog; it is up at the first pass inside
// its own loop, the rest is slack.
constexpr int kPasses = 50;

void Look(std::function<void(QWidget&)> act, int passesLeft) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr) {
    act(*modal);
    return;
  }
  if (passesLeft == 0) {
    ADD_FAILURE() << "no modal dialog came up";
    return;
  }
  QTimer::singleShot(0, [act, passesLeft] { Look(act, passesLeft - 1); });
}
}  // namespace

void WhenModalShown(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] { Look(act, kPasses); });
}

}  // namespace folvex::test
