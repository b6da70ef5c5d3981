#pragma once
// The Qt view of the main window: builds a widget, menu command or timer for every
// control of the model, keeps each showing what its control says, and hands every
// input of the user to the model. It decides nothing itself.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "window/frmScanner.h"

namespace folvex {

class ScannerWindow : public QMainWindow {
 public:
  explicit ScannerWindow(frmScanner& model);
  ~ScannerWindow() override;
  ScannerWindow(const ScannerWindow&) = delete;
  ScannerWindow& operator=(const ScannerWindow&) = delete;

 protected:
  // Closing the window by any means unloads the model; the close cannot be refused.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs show now and again at every change of the control.
  void Mirror(Control& control, std::function<void()> show);
  void MirrorTimer(Control& control);
  void ShowForm();
  QWidget* ContainerWidget(const Control& control) const;
  // Focus on a control that disabled itself goes to the job command needed next, and
  // focus placed there follows the job on until the person moves it.
  void FollowJobWithFocus();
  void FollowJobWithFocusSoon();

  frmScanner& model_;
  QWidget* content_;
  std::map<const Control*, QWidget*> widgets_;
  std::vector<std::pair<Control*, Control::SubscriptionId>> subscriptions_;
  bool placed_ = false;            // centred on the screen at the first showing
  bool focusLost_ = false;         // the control with focus was disabled; none placed yet
  bool followPending_ = false;     // FollowJobWithFocus is due once events run
  QPointer<QWidget> placedFocus_;  // where FollowJobWithFocus put the focus last
  QMetaObject::Connection focusWatch_;
};

}  // namespace folvex
